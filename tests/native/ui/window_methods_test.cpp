// The methods of obj-window through the language: the conventions of
// their arguments and answers over a real tree, and the refusal of an
// unopened self or of a native object of another kind.
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/eval.h"
#include "core/object_records.h"
#include "core/symbols.h"
#include "library/native_links.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/recorder_fixture.h"
#include "ui/controls/menu_object.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class WindowMethods : public RecorderTest {
protected:
    // The tree of open_tree, with in s a visible view v of 20 x 10 at
    // (6, 5) and a hidden view h behind it, and a windoid f; each bound to
    // the global of its name.
    void open_views() {
        open_tree();
        WindowObject* h = open("h", "s", ":position '(30 . 40) :size '(10 . 10)");
        WindowObject* v = open("v", "s", ":position '(5 . 6) :size '(10 . 20)");
        show(v);
        WindowObject* f = open("f", "blotter", ":position '(200 . 300) :size '(50 . 60) :floating? t");
        show(f);
        for (WindowObject* w : {root, blotter, sys, v, h, f}) {
            set_symbol_global_value(sym(symbol_name(w->name)), w->language_object);
        }
        pump();
        events();
    }
};

// Window answers by name, lists of windows as lists of names.
std::string shown_answer(Value v) {
    if (is_object(v) && object_opened(v)) return symbol_name(window_of(v)->name);
    if (!is_pair(v) || !is_object(car(v))) return printed(v);
    std::string names;
    for (; is_pair(v); v = cdr(v)) names += (names.empty() ? "" : " ") + shown_answer(car(v));
    return "(" + names + ")";
}

}  // namespace

TEST_F(WindowMethods, TheConventionsOfArgumentsAndAnswers) {
    open_views();
    POINT s_in_root{0, 0};
    MapWindowPoints(sys->hwnd, root->hwnd, &s_in_root, 1);
    const std::string root_point = std::to_string(s_in_root.y) + " . " + std::to_string(s_in_root.x);
    const std::vector<std::pair<std::string, std::string>> cases = {
        // A point value stands for (x y).
        {"(send v point-in-window? '(9 . 19))", "t"},
        {"(send v point-in-window? 19 9)", "t"},
        {"(send v point-in-window? '(9 . 20))", "()"},
        {"(send v point-in-window? 20 9)", "()"},
        {"(send v point-in-window? (+ 65536 19) 9)", "t"},
        {"(send v point-in-view? '(0 . 0) nil)", "t"},
        {"(send s find-window '(7 . 8))", "v"},
        // A point translates as a point, anything else as a rect.
        {"(send v translate '(10 . 20) s)", "(15 . 26)"},
        {"(send v translate '(0 0 10 10) s)", "(6 5 16 15)"},
        {"(send s translate '(0 . 0) root)", "(" + root_point + ")"},
        // Rectangles by key.
        {"(send v get-parent-rect nil)", "(6 5 26 15)"},
        {"(send v get-parent-rect :left)", "6"},
        {"(send v get-parent-rect :bottom)", "15"},
        {"(send v get-parent-rect :width)", "20"},
        {"(send v get-parent-rect :center-y)", "10"},
        {"(send v get-parent-rect :position)", "(5 . 6)"},
        {"(send v get-parent-rect :size)", "(10 . 20)"},
        {"(send v get-parent-rect :center)", "(10 . 16)"},
        {"(send v get-window-rect :other)", "(0 0 20 10)"},
        {"(send v get-system-rect nil)", "(6 5 26 15)"},
        {"(send v get-view-rect :height)", "10"},
        {"(send v get-virtual-rect nil)", "(0 0 20 10)"},
        {"(send v touch-rect? '(25 14 30 30))", "t"},
        {"(send v touch-rect? '(26 0 30 30))", "()"},
        // Position and size as points, (vertical . horizontal).
        {"(send v get-position)", "(5 . 6)"},
        {"(send v get-size)", "(10 . 20)"},
        {"(send v get-size-x)", "20"},
        {"(send v get-size-y)", "10"},
        // Flags answer t or nil; procedures no value.
        {"(send v get-visible?)", "t"},
        {"(send h get-visible?)", "()"},
        {"(send v user-visible?)", "t"},
        {"(send f get-floating?)", "t"},
        {"(send v get-can-double-click?)", "t"},
        {"(send v set-edit? 0)", "<no-value>"},
        {"(send v get-edit?)", "t"},
        {"(send v set-edit? nil)", "<no-value>"},
        {"(send v get-edit?)", "()"},
        {"(send s closable?)", "t"},
        {"(send v closable?)", "()"},
        // Window answers: a language object or nil.
        {"(send v get-system)", "s"},
        {"(send v get-brother)", "h"},
        {"(send h get-brother)", "()"},
        {"(send h previous-window)", "v"},
        {"(send v next-window)", "()"},
        {"(send v get-offscreen)", "()"},
        {"(send blotter front-window)", "s"},
        {"(send blotter front-windoid)", "f"},
        {"(send blotter last-windoid)", "f"},
        {"(send root named '(blotter s v))", "v"},
        {"(send s named 'nothing)", "()"},
        {"(send v capture-window)", "()"},
        {"(send s find-handles-keys)", "()"},
        // The children that are not floating, front to back: the visible
        // ones unless all.
        {"(send s children)", "(v)"},
        {"(send s children t)", "(v h)"},
        {"(send blotter children)", "(s)"},
        {"(send blotter windoids)", "(f)"},
        // Integers as they are held: the copy mode is a long, a view that
        // is not opaque reads as transparent.
        {"(send s get-transfer-mode)", "13369376"},
        {"(send v get-transfer-mode)", "36"},
        {"(send v get-zoom-factor)", "1"},
        {"(send v get-offscreen-level)", "1"},
        {"(type-of (send s get-syswin))", "pointer"},
        {"(send v get-effect)", "()"},
        {"(send v right-mouse-down 1 2)", "()"},
        {"(send v get-content)", "()"},
        // A count of offscreens, 0 without a chain.
        {"(send v get-offscreen?)", "0"},
        // A window that only hides on close is not to be destroyed.
        {"(send v set-hide-on-close? t)", "<no-value>"},
        {"(send v appeal)", "()"},
        {"(send v get-visible?)", "()"},
        {"(send s children)", "()"},
    };
    for (const auto& [form, expected] : cases) EXPECT_EQ(shown_answer(eval_text(form.c_str())), expected) << form;
}

TEST_F(WindowMethods, EveryMethodButThreeRefusesAnUnopenedSelf) {
    const char* const methods[] = {
        "destroy", "paint", "after-paint", "activate", "deactivate", "activate-focus", "deactivate-focus", "cut",
        "copy", "paste", "clear", "select-all", "capture-mouse", "release-mouse", "release-drag", "close",
        "mouse-down", "mouse-up", "mouse-move", "mouse-drag", "mouse-select", "position-update", "size-update",
        "key-down", "title-update", "set-content", "set-selection", "set-click-zone", "load-from-pathname",
        "bring-forward", "bring-to-front", "send-backward", "send-to-back", "send-behind", "draw-push-button",
        "grow-action", "get-content", "get-selection", "appeal", "closable?", "get-frame?", "get-erase?",
        "get-opaque?", "get-scroll?", "get-edit?", "get-hide-on-close?", "get-visible?", "get-was-visible?",
        "get-floating?", "get-can-double-click?", "active-window?", "user-visible?", "set-frame?", "set-erase?",
        "set-opaque?", "set-scroll?", "set-edit?", "set-hide-on-close?", "set-was-visible?",
        "set-can-double-click?", "get-effect", "get-click-zone", "set-effect", "get-position", "set-position",
        "get-size", "get-size-x", "get-size-y", "set-size", "get-font", "set-font", "get-color", "get-color-fore",
        "get-offscreen-level", "get-offscreen", "get-system", "get-brother", "get-root-rect", "get-system-rect",
        "get-parent-rect", "get-window-rect", "get-view-rect", "get-virtual-rect", "set-view-rect",
        "set-virtual-rect", "get-region", "get-mouse", "point-in-window?", "point-in-view?", "point-in-click-zone?",
        "find-window", "touch-rect?", "translate", "get-syswin", "get-zoom-factor", "get-transfer-mode",
        "set-transfer-mode", "front-window", "front-windoid", "last-windoid", "next-window", "previous-window",
        "named", "children", "windoids", "find-handles-keys", "get-modal", "set-modal", "grow-setup",
        "grow-terminate", "in-close?", "get-offscreen?", "set-offscreen?", "set-offscreen-level", "get-pixel",
        "set-color", "set-color-fore", "draw-frame",
        // The scrolling's and the events'.
        "scroll", "pixel-scroll", "get-scroll-h", "get-scroll-v", "start-scroll", "end-scroll", "line-width",
        "line-height", "page-width", "page-height", "use-copy-bits", "draw-grow-icon", "draw-scroll-arrow",
        "draw-scroll-thumb", "draw-scroll-background", "popup-select", "update-offscreen"};
    eval_text("(define unopened (make-instance obj-window))");
    Value unopened = eval_text("unopened");
    for (const char* name : methods) {
        SCOPED_TRACE(name);
        expect_error(2, unopened, [name] { eval_text((std::string("(send unopened ") + name + ")").c_str()); });
    }
    // Those that read no window of self's.
    EXPECT_EQ(eval_text("(send unopened capture-window)"), nil);
    EXPECT_EQ(eval_text("(send unopened right-mouse-down 1 2)"), nil);
}

TEST_F(WindowMethods, AWindowArgumentMustBeAnOpenedWindow) {
    open_views();
    eval_text("(define unopened (make-instance obj-window))");
    // A native object of another kind: an opened menu.
    eval_text("(define menu-class (new-class 'menu-class obj-menu))");
    eval_text("(menu-class (defslot title :default nil) (defslot accelerator :default nil)"
              " (defslot before-menu :default nil) (defslot icon :default 0) (defslot checked? :default nil)"
              " (defslot item? :default nil) (defslot popup? :default nil) (defslot separator? :default nil)"
              " (defslot apple? :default nil) (defslot font? :default nil) (defslot color :default nil)"
              " (defslot color-slot :default nil) (defslot parent :default nil))");
    eval_text("(define m (make-instance menu-class))");
    eval_text("(send m link-object)");
    eval_text("(send m open)");
    ASSERT_NE(root_menu, nullptr);
    Value unopened = eval_text("unopened");
    Value menu = eval_text("m");
    for (const char* form : {"(send v send-behind X)", "(send v translate '(1 . 2) X)", "(send blotter set-modal X)",
                             "(set-focus X)"}) {
        for (Value culprit : {unopened, menu}) {
            std::string text(form);
            text.replace(text.find('X'), 1, culprit == menu ? "m" : "unopened");
            SCOPED_TRACE(text);
            expect_error(2, culprit, [&text] { eval_text(text.c_str()); });
        }
    }
    EXPECT_EQ(focus_window, nullptr);
    EXPECT_EQ(blotter->modal_window, nullptr);
    eval_text("(send m close)");
}
