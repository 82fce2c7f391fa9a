// Showing, hiding, closing and destroying windows of the tree, on real
// native windows: what is sent in which order, where the keyboard focus
// goes, what a close leaves, and what destruction clears.
#include "core/errors.h"
#include "core/eval.h"
#include "core/strings.h"
#include "library/native_links.h"
#include "tests/support/forms.h"
#include "tests/support/ui/painting_fixture.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/mouse_state.h"
#include "ui/window/show_hide.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class ShowHide : public PaintingTest {
protected:
    // The log kept to what showing, hiding and closing tell the object
    // (the activations they cause aside), and emptied.
    std::string told() {
        eval_text("(set! event-log (log-entries t '(show-event hide-event destroy kept) event-log))");
        return events();
    }
};

}  // namespace

TEST_F(ShowHide, ShowingAndHidingTellTheObjectLastAndOnlyOnce) {
    open_shown_tree();
    WindowObject* v = open("v", "s", ":position '(10 . 10) :size '(20 . 20)");
    eval_text("(record-activation (window-named 'v test-kept-windows))");
    send_to("v", "show");
    // In the front system window: activated, then told.
    EXPECT_EQ(events(), "((activate v) (show-event v))");
    EXPECT_TRUE(v->visible);
    EXPECT_TRUE(IsWindowVisible(v->hwnd));
    // Already visible: nothing; the root: nothing.
    send_to("v", "show");
    send_to("s", "show");
    send_to("root", "show");
    EXPECT_EQ(events(), "()");
    send_to("v", "hide");
    EXPECT_EQ(events(), "((deactivate v) (hide-event v))");
    EXPECT_FALSE(v->visible);
    EXPECT_FALSE(IsWindowVisible(v->hwnd));
    send_to("v", "hide");
    EXPECT_EQ(events(), "()");
    // The blotter hides without a word.
    send_to("blotter", "hide");
    EXPECT_EQ(events(), "()");
    EXPECT_FALSE(blotter->visible);
}

TEST_F(ShowHide, TheFocusLeavesWhatIsHidden) {
    open_shown_tree();
    WindowObject* behind = shown("behind", "blotter", ":position '(100 . 100)");
    sys->show();  // s in front again
    shown("v", "s", ":position '(10 . 10) :size '(50 . 50)");
    WindowObject* inner = shown("inner", "v", ":position '(5 . 5) :size '(10 . 10)");
    events();
    // A view holding the focus in its subtree: the focus goes to its
    // system window.
    set_focus_window(inner);
    events();
    send_to("v", "hide");
    EXPECT_EQ(RecorderTest::events(), "((deactivate-focus inner) (activate-focus s) (hide-event v))");
    EXPECT_EQ(focus_window, sys);
    // The front system window: the focus goes to the one behind it.
    send_to("s", "hide");
    EXPECT_EQ(focus_window, behind);
    EXPECT_EQ(told(), "((hide-event s))");
    // The window holding the focus itself: none.
    send_to("behind", "hide");
    EXPECT_EQ(focus_window, nullptr);
    EXPECT_EQ(told(), "((hide-event behind))");
}

TEST_F(ShowHide, HidingTheModalWindowEnablesTheOthersAndKeepsItModal) {
    open_shown_tree();
    WindowObject* other = shown("other", "blotter", ":position '(100 . 100)");
    sys->show();
    blotter->modal_window = sys;
    EnableWindow(other->hwnd, FALSE);
    send_to("s", "hide");
    EXPECT_TRUE(IsWindowEnabled(other->hwnd));
    EXPECT_EQ(blotter->modal_window, sys);
    blotter->modal_window = nullptr;
}

TEST_F(ShowHide, AWindowThatHidesOnCloseStaysAndClosesAgain) {
    open_shown_tree();
    WindowObject* h = shown("h", "blotter", ":position '(100 . 100) :hide-on-close? t");
    events();
    send_to("h", "close");
    EXPECT_EQ(told(), "((hide-event h))");
    EXPECT_TRUE(IsWindow(h->hwnd));
    EXPECT_FALSE(h->visible);
    EXPECT_FALSE(close_in_progress(h));
    send_to("h", "show");
    send_to("h", "close");
    EXPECT_EQ(told(), "((show-event h) (hide-event h))");
    // Once it no longer hides on close, the close goes through.
    send_to("h", "set-hide-on-close? nil");
    send_to("h", "show");
    events();
    HWND native = h->hwnd;
    send_to("h", "close");
    EXPECT_EQ(told(), "((hide-event h) (destroy h))");
    EXPECT_FALSE(IsWindow(native));
    EXPECT_FALSE(object_opened(named("h")));
}

TEST_F(ShowHide, ACloseInsideACloseIsRefused) {
    open_shown_tree();
    shown("v", "s", ":size '(20 . 20)");
    // The view answers a close (its appeal is running): the system window
    // above it may not close.
    window_of(named("v"))->closing = 1;
    events();
    expect_error(0, [] { send_to("s", "close"); });
    EXPECT_STREQ(string_chars(last_error.culprit), "Can not imbricate close");
    EXPECT_TRUE(IsWindow(sys->hwnd));
    EXPECT_EQ(events(), "()");
    window_of(named("v"))->closing = 0;
}

TEST_F(ShowHide, DestructionForgetsEveryoneThatNamedTheWindow) {
    open_shown_tree();
    WindowObject* other = shown("other", "blotter", ":position '(100 . 100)");
    sys->show();
    WindowObject* v = shown("v", "s", ":size '(20 . 20)");
    WindowObject* w = shown("w", "s", ":size '(20 . 20) :position '(30 . 30)");
    set_focus_window(v);
    mouse.capture_window = w;
    mouse.dragged_window = v;
    mouse.window_under = mouse.click_window = w;
    blotter->modal_window = sys;
    EnableWindow(other->hwnd, FALSE);
    events();
    HWND native = sys->hwnd;
    send_to("s", "destroy");
    // The children front to back, each told destroy by its parent; the
    // focus dropped by the view holding it.
    EXPECT_EQ(RecorderTest::events(), "((destroy s) (destroy w) (destroy v) (deactivate-focus v))");
    for (WindowObject* global : {focus_window, mouse.capture_window, mouse.dragged_window, mouse.window_under, mouse.click_window,
                                 blotter->modal_window}) {
        EXPECT_EQ(global, nullptr);
    }
    EXPECT_TRUE(IsWindowEnabled(other->hwnd));
    EXPECT_EQ(blotter->first_child, other);
    // Destroyed by the image: the native window stays, hidden, detached.
    EXPECT_TRUE(IsWindow(native));
    EXPECT_FALSE(IsWindowVisible(native));
    EXPECT_EQ(window_object_of_hwnd(native), nullptr);
    for (const char* name : {"s", "v", "w"}) {
        Value o = named(name);
        EXPECT_FALSE(object_opened(o)) << name;
        expect_error(2, o, [o] { window_of(o); });
    }
    DestroyWindow(native);
}

TEST_F(ShowHide, AChildWhoseDestroyDoesNotReachTheWindowsIsDestroyedAnyway) {
    open_shown_tree();
    shown("v", "s", ":size '(20 . 20)");
    eval_text("((window-named 'v test-kept-windows) (add-override 'destroy (lambda () (note 'kept (get-name)))))");
    events();
    send_to("s", "destroy");
    EXPECT_EQ(told(), "((destroy s) (kept v))");
    EXPECT_FALSE(object_opened(named("v")));
    EXPECT_EQ(blotter->first_child, nullptr);
}

TEST_F(ShowHide, AWindowInTheTreeCannotBeClosedAsALink) {
    open_shown_tree();
    Value s = named("s");
    expect_error(2, s, [] { send_to("s", "close-link"); });
    EXPECT_TRUE(object_opened(s));
}
