// The keyboard focus moved by the run-time while the language objects'
// deactivate-focus methods move it again.
#include <string>

#include "core/eval.h"
#include "core/registration.h"
#include "tests/support/forms.h"
#include "tests/support/ui/recorder_fixture.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// (focus-on w): the focus given to w's window (nil: none), as a method
// that moves it would.
Value p_focus_on(Value window) {
    set_focus_window(window == nil ? nullptr : window_of(window));
    return no_value;
}

class KeyboardFocus : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        open_tree();
        register_subr1("focus-on", p_focus_on);
        for (const char* name : {"a", "b", "c"}) {
            WindowObject* w = open(name, "s", ":position '(10 . 10) :size '(20 . 20)");
            show(w);
            set_symbol_global_value(sym(name), w->language_object);
        }
        events();
    }
};

}  // namespace

TEST_F(KeyboardFocus, TheWindowThatHoldsTheFocusAfterTheInstallIsTheOneActivated) {
    eval_text("(focus-on a)");
    eval_text("(a (add-override 'deactivate-focus (lambda () (note 'deactivate-focus 'a) (focus-on c))))");
    events();
    eval_text("(focus-on b)");
    EXPECT_EQ(events(), "((deactivate-focus a) (activate-focus c) (activate-focus b))");
    EXPECT_EQ(get_focus_window(), window_of(eval_text("b")));
    EXPECT_EQ(GetFocus(), get_focus_window()->hwnd);
}

TEST_F(KeyboardFocus, AThrowOutOfTheSendsLeavesTheFocusMoved) {
    eval_text("(focus-on a)");
    eval_text("(a (add-override 'deactivate-focus (lambda () (throw 'out 1))))");
    events();
    EXPECT_EQ(eval_text("(catch 'out (focus-on b) (process-events) 'finished)"), make_fixnum(1));
    EXPECT_EQ(get_focus_window(), window_of(eval_text("b")));
    EXPECT_EQ(events(), "((activate-focus b))");
}

TEST_F(KeyboardFocus, AWindowThatDeactivateFocusDestroyedIsNeverInstalled) {
    eval_text("(focus-on a)");
    eval_text("(a (add-override 'deactivate-focus (lambda () (note 'deactivate-focus 'a) (send b destroy))))");
    events();
    eval_text("(focus-on b)");
    EXPECT_EQ(events(), "((deactivate-focus a))");
    EXPECT_EQ(get_focus_window(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}
