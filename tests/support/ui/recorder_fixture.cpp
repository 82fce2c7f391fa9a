#include "tests/support/ui/recorder_fixture.h"

#include "core/errors.h"
#include "core/eval.h"
#include "core/host.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "ui/events/event_pump.h"
#include "ui/events/frame_window.h"
#include "ui/window/window_tree.h"

namespace tolvar::test {

// What every recorder class shares; then the forms that make one, with
// CLASS for its name and PARENT for its parent.
static const char* const prelude[] = {
    "(define (resolve-string _s) _s)",
    "(define (symbolic-type _v) _v)",
    "(define (symbolic-position _v _w _h _t) _v)",
    "(define (symbolic-size _v) _v)",
    "(define (symbolic-color _v) _v)",
    "(define (symbolic-font _v) _v)",
    "(define event-log nil)",
    "(define opening nil)",
    "(define ready-drag nil)",
    "(define draggable nil)",
    "(define (note . _e) (set! event-log (cons _e event-log)))",
    "(define grow-limits nil)",
    "(define (record-activation _w) (_w (add-override 'activate (lambda () (note 'activate (get-name))"
    " ((overriden activate)))) (add-override 'deactivate (lambda () (note 'deactivate (get-name))"
    " ((overriden deactivate))))))",
    "(define (window-named _n _l) (if (eq? (send (car _l) get-name) _n) (car _l) (window-named _n (cdr _l))))",
};

static const char* const recorder_class[] = {
    "(define CLASS (new-class 'CLASS PARENT))",
    "(CLASS (defslot name :default nil) (defslot title :default \"w\") (defslot effect :default nil) (defslot size :default '(100 . 200))"
    " (defslot type :default 0) (defslot position :default '(10 . 20)) (defslot color :default '(65535 65535 65535))"
    " (defslot color-fore :default '(0 0 0)) (defslot font :default '(\"Arial\" 12 0)) (defslot floating? :default nil)"
    " (defslot close-box? :default t) (defslot frame? :default nil) (defslot erase? :default nil)"
    " (defslot opaque? :default nil) (defslot scroll? :default nil) (defslot hide-on-close? :default nil)"
    " (defslot transfer-mode :default nil) (defslot can-double-click? :default t) (defslot zoom-factor :default 1)"
    " (defslot virtual-rect :default nil) (defslot parent :default nil) (defslot color-ref :default nil)"
    " (defslot color-fore-ref :default nil) (defslot handles-keys? :default nil) (defslot handles-mouse? :default t)"
    " (defslot transparent? :default nil) (defslot closed-zone? :default t) (defslot editor-selectable? :default nil))",
    "(CLASS (define (expose) (note 'expose (get-name))) (define (deexpose) (note 'deexpose (get-name)))"
    " (define (activate-focus) (note 'activate-focus (get-name)))"
    " (define (deactivate-focus) (note 'deactivate-focus (get-name)))"
    " (define (default-mouse-down _x _y) (note 'default-mouse-down (get-name) _x _y))"
    " (define (enter-mouse) (note 'enter-mouse (get-name))) (define (exit-mouse) (note 'exit-mouse (get-name)))"
    " (define (drag _x _y) (note 'drag (get-name) _x _y))"
    " (define (mouse-reposition _x _y) (note 'mouse-reposition (get-name) _x _y))"
    " (define (activate-cursor _x _y) (note 'activate-cursor (get-name) _x _y))"
    " (define (mouse-move-system _x _y) (note 'mouse-move-system (get-name) _x _y))"
    " (define (mouse-drag-system _x _y _dx _dy) (note 'mouse-drag-system (get-name) _x _y _dx _dy))"
    " (define (ready-mouse-drag? _x _y) (note 'ready-mouse-drag? (get-name) _x _y) ready-drag)"
    " (define (get-draggable? _x _y) (note 'get-draggable? (get-name) _x _y) draggable))",
    "(CLASS (define (grow-rect-limits) grow-limits))",
};

// Logged in place of obj-window's own operations.
static const char* const geometry_log[] = {
    "(CLASS (define (size-update _w _h) (note 'size-update (get-name) _w _h))"
    " (define (position-update _x _y) (note 'position-update (get-name) _x _y)))",
    // What the painting and the showing send, quietly.
    "(CLASS (define (window-paint) nil) (define (frame-width) 1) (define (edit-paint) nil) (define (copy-offscreen _r) nil)"
    " (define (show-event) nil) (define (hide-event) nil))",
};

static std::string with_class(const char* form, const std::string& name, const std::string& parent) {
    std::string text = form;
    for (size_t at; (at = text.find("CLASS")) != std::string::npos;) text.replace(at, 5, name);
    for (size_t at; (at = text.find("PARENT")) != std::string::npos;) text.replace(at, 6, parent);
    return text;
}

void RecorderTest::define_recorder_class(const std::string& name, const std::string& parent, bool logs_geometry) {
    for (const char* form : recorder_class) eval_text(with_class(form, name, parent).c_str());
    if (!logs_geometry) return;
    for (const char* form : geometry_log) eval_text(with_class(form, name, parent).c_str());
}

void RecorderTest::SetUp() {
    if (!app_instance) app_instance = GetModuleHandleA(nullptr);
    WindowTreeTest::SetUp();
    ASSERT_TRUE(register_window_classes());
    for (const char* form : prelude) eval_text(form);
    define_recorder_class("rec", "obj-window");
}

void RecorderTest::TearDown() {
    pump();
    WindowTreeTest::TearDown();
}

WindowObject* RecorderTest::open(const char* name, const char* parent, const std::string& properties,
                                 const std::string& settings, const std::string& klass) {
    std::string parent_form =
        std::string(parent) == "nil" ? "nil" : "(window-named '" + std::string(parent) + " test-kept-windows)";
    eval_text(("(set! opening (make-instance " + klass + "))").c_str());
    eval_text(("(send opening set-name '" + std::string(name) + ")").c_str());
    eval_text(("(opening (set! parent " + parent_form + ") " + settings + " t)").c_str());

    eval_text("(send opening link-object)");
    eval_text(("(send opening set-constructor (list (list (quote config) (list " + properties + "))))").c_str());
    eval_text("(set! test-kept-windows (cons opening test-kept-windows))");
    eval_text("(send opening open)");
    return window_of(eval_text("opening"));
}

void RecorderTest::open_tree() {
    root = open("root", "nil");
    blotter = open("blotter", "root", ":position '(0 . 0) :size '(400 . 600)");
    sys = open("s", "blotter");
    show(sys);
    pump();
    events();
}

void RecorderTest::show(WindowObject* w) {
    ShowWindow(w->hwnd, SW_SHOWNA);
    w->visible = 1;
}

std::string RecorderTest::events() {
    Value log = eval_text("(reverse event-log)");
    eval_text("(set! event-log nil)");
    return printed(log);
}

void RecorderTest::post_and_pump(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    PostMessageA(hwnd, message, wparam, lparam);
    pump();
}

void RecorderTest::pump() { process_events(0xFFFF); }

}  // namespace tolvar::test
