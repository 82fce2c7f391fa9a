#include "tests/support/ui/table_fixture.h"

#include "core/eval.h"
#include "tests/support/forms.h"
#include "ui/window/window_object.h"

namespace tolvar::test {

static const char* const table_prelude[] = {
    "(define (symbolic-alignment _v) _v)",
    "(define cell-painter nil)",
    "(define trec (new-class 'trec obj-table))",
    "(trec (defslot name :default nil) (defslot title :default \"t\") (defslot effect :default nil)"
    " (defslot size :default '(100 . 200)) (defslot type :default 0) (defslot position :default '(0 . 0))"
    " (defslot color :default '(65535 65535 65535)) (defslot color-fore :default '(0 0 0))"
    " (defslot font :default '(\"Arial\" 12 0)) (defslot floating? :default nil) (defslot close-box? :default t)"
    " (defslot frame? :default nil) (defslot erase? :default t) (defslot opaque? :default nil)"
    " (defslot scroll? :default nil) (defslot hide-on-close? :default nil) (defslot transfer-mode :default nil)"
    " (defslot can-double-click? :default t) (defslot zoom-factor :default 1) (defslot virtual-rect :default nil)"
    " (defslot parent :default nil) (defslot color-ref :default nil) (defslot color-fore-ref :default nil)"
    " (defslot handles-mouse? :default t) (defslot transparent? :default nil) (defslot closed-zone? :default t)"
    " (defslot editor-selectable? :default nil) (defslot handles-keys? :default t)"
    " (defslot draggable-cells? :default nil)"
    " (defslot table? :default nil) (defslot bounds :default nil) (defslot content :default nil)"
    " (defslot cell-size :default nil) (defslot column-widths :default nil) (defslot select-row? :default nil)"
    " (defslot select-outside? :default nil) (defslot multi-select? :default nil) (defslot modifiers? :default nil)"
    " (defslot global-properties :default nil) (defslot column-properties :default nil)"
    " (defslot row-properties :default nil) (defslot cell-properties :default nil))",
    "(trec (define (frame-width) 1) (define (show-event) nil) (define (hide-event) nil) (define (expose) nil)"
    " (define (deexpose) nil) (define (activate-focus) nil) (define (deactivate-focus) nil)"
    " (define (enter-mouse) nil) (define (exit-mouse) nil) (define (activate-cursor _x _y) nil)"
    " (define (mouse-move-system _x _y) nil) (define (ready-mouse-drag? _x _y) t) (define (get-draggable? _x _y) nil)"
    " (define (mouse-down-system _x _y) (mouse-down _x _y))"
    " (define (mouse-drag-system _x _y _dx _dy) (mouse-drag _x _y))"
    " (define (mouse-up-system _x _y) (mouse-up _x _y))"
    " (define (size-update _w _h) ((obj-window size-update) _w _h))"
    " (define (select-all) (note 'select-all (get-name)))"
    " (define (select-row _r) (note 'select-row (get-name) _r))"
    " (define (select-column _c) (note 'select-column (get-name) _c))"
    " (define (select _v) (note 'select (get-name) _v))"
    " (define (adjust-scroll) (note 'adjust-scroll (get-name)))"
    " (define (scroll-window _dx _dy _f) (note 'scroll-window (get-name) _dx _dy _f) (scroll _dx _dy _f))"
    " (define (show-cell-selection _c _r _on) (note 'show-cell-selection (get-name) _c _r _on)"
    "   ((obj-table show-cell-selection) _c _r _on))"
    " (define (paint-cell _v _c _r . _rect)"
    "   (if cell-painter (cell-painter _v _c _r) ((obj-table paint-cell) _v _c _r (car _rect)))))",
};

void TableTest::SetUp() {
    PaintingTest::SetUp();
    for (const char* form : table_prelude) eval_text(form);
    hold_keys({});
    SetCursorPos(1000, 700);
}

void TableTest::TearDown() {
    hold_keys({});
    PaintingTest::TearDown();
}

TableObject* TableTest::open_table(const char* name, const char* parent, const std::string& properties) {
    eval_text("(set! opening (make-instance trec))");
    eval_text(("(send opening set-name '" + std::string(name) + ")").c_str());
    eval_text(("(opening (set! parent (window-named '" + std::string(parent) + " test-kept-windows)) t)").c_str());
    eval_text("(send opening link-object)");
    eval_text(("(send opening set-constructor (list (list (quote config) (list " + properties + "))))").c_str());
    eval_text("(set! test-kept-windows (cons opening test-kept-windows))");
    eval_text("(send opening open)");
    TableObject* t = table_object_of(eval_text("opening"));
    t->show();
    pump();
    events();
    return t;
}

Value TableTest::tell_table(const char* name, const std::string& message) { return send_to(name, message); }

// The button's state beside the keys held.
static void hold_button(bool down) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_LBUTTON] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

void TableTest::press(TableObject* t, int x, int y) {
    hold_button(true);
    post_and_pump(t->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void TableTest::drag(TableObject* t, int x, int y) {
    post_and_pump(t->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
}

void TableTest::release(TableObject* t, int x, int y) {
    hold_button(false);
    post_and_pump(t->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void TableTest::click(TableObject* t, int x, int y) {
    press(t, x, y);
    release(t, x, y);
}

void TableTest::type(TableObject* t, char c) {
    post_and_pump(t->hwnd, WM_CHAR, static_cast<uint8_t>(c), 1);
}

}  // namespace tolvar::test
