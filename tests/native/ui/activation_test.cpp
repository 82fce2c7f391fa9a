// Activation, the keyboard focus and modality, by the operations and by
// real activations of MDI children through Wine's MDI.
#include <string>

#include "core/eval.h"
#include "tests/support/forms.h"
#include "tests/support/ui/recorder_fixture.h"
#include "ui/window/activation.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class Activation : public RecorderTest {
protected:
    WindowObject* shown(const char* name, const char* parent, const std::string& settings = "",
                        const std::string& properties = "") {
        WindowObject* w = open(name, parent, properties, settings);
        show(w);
        return w;
    }
    // Wine's MDI tells a child it is active only while the frame is the
    // active window (this test runs alone, so nothing takes it away).
    void activate_mdi_child(WindowObject* w) {
        SetForegroundWindow(frame);
        SetActiveWindow(frame);
        SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w->hwnd), 0);
        pump();
    }
};

const char* const KEYS = "(set! handles-keys? t)";

}  // namespace

TEST_F(Activation, TheBackMostWindowThatHandlesKeysTakesTheFocus) {
    open_tree();
    WindowObject* a = shown("a", "s", KEYS);
    shown("b", "s", KEYS);
    EXPECT_EQ(first_key_window(sys), a);
    sys->activate();
    EXPECT_EQ(focus_window, a);
    EXPECT_EQ(events(), "((activate-focus a) (expose s))");
    // With no window that handles keys, the system window takes it.
    WindowObject* t = shown("t", "blotter");
    shown("plain", "t");
    t->activate();
    EXPECT_EQ(focus_window, t);
    EXPECT_EQ(events(), "((deactivate-focus a) (activate-focus t) (expose t))");
    sys->deactivate();  // the focus is not sys's: it stays
    EXPECT_EQ(focus_window, t);
    EXPECT_EQ(events(), "((deexpose s))");
}

TEST_F(Activation, AHiddenViewHidesItsSubtreeFromTheSearch) {
    open_tree();
    WindowObject* hidden = open("hidden", "s");
    shown("inner", "hidden", KEYS);
    EXPECT_EQ(first_key_window(sys), nullptr);
    sys->activate();
    EXPECT_EQ(focus_window, sys);
    show(hidden);
    EXPECT_EQ(first_key_window(sys)->name, sym("inner"));
}

TEST_F(Activation, AWindoidChangesNoFocusAndTellsNothing) {
    open_tree();
    sys->activate();
    events();
    WindowObject* windoid = shown("f", "blotter", KEYS, ":floating? t");
    windoid->activate();
    windoid->deactivate();
    EXPECT_EQ(focus_window, sys);
    EXPECT_EQ(events(), "()");
}

TEST_F(Activation, WhileAModalWindowIsSetActivationMovesTheFocusAndTellsNothing) {
    open_tree();
    WindowObject* modal = shown("m", "blotter");
    set_symbol_global_value(sym("b"), blotter->language_object);
    set_symbol_global_value(sym("m"), modal->language_object);
    eval_text("(send b set-modal m)");
    EXPECT_EQ(eval_text("(send b get-modal)"), modal->language_object);
    sys->activate();
    EXPECT_EQ(focus_window, sys);
    sys->deactivate();
    EXPECT_EQ(focus_window, nullptr);
    EXPECT_EQ(events(), "((activate-focus s) (deactivate-focus s))");
}

TEST_F(Activation, SetModalDisablesEveryOtherMdiChild) {
    open_tree();
    WindowObject* t = shown("t", "blotter");
    set_symbol_global_value(sym("b"), blotter->language_object);
    set_symbol_global_value(sym("t"), t->language_object);
    eval_text("(send b set-modal t)");
    EXPECT_FALSE(IsWindowEnabled(sys->hwnd));
    EXPECT_FALSE(IsWindowEnabled(blotter->hwnd));
    EXPECT_TRUE(IsWindowEnabled(t->hwnd));
    eval_text("(send b set-modal nil)");
    EXPECT_EQ(eval_text("(send b get-modal)"), nil);
    for (WindowObject* w : {sys, blotter, t}) EXPECT_TRUE(IsWindowEnabled(w->hwnd));
    // The focus goes to the front window.
    EXPECT_EQ(focus_window, blotter->first_child);
    expect_error(2, make_fixnum(3), [] { eval_text("(send b set-modal 3)"); });
}

TEST_F(Activation, AMousePressGivesTheFocusOnlyToAWindowThatHandlesKeys) {
    open_tree();
    sys->activate();
    events();
    WindowObject* plain = shown("plain", "s");
    WindowObject* keys = shown("keys", "s", KEYS);
    set_symbol_global_value(sym("p"), plain->language_object);
    set_symbol_global_value(sym("k"), keys->language_object);
    eval_text("(send p mouse-down 3 4)");
    EXPECT_EQ(focus_window, sys);
    eval_text("(send k mouse-down 5 6)");
    EXPECT_EQ(focus_window, keys);
    EXPECT_EQ(GetFocus(), keys->hwnd);
    EXPECT_EQ(events(),
              "((default-mouse-down plain 3 4) (deactivate-focus s) (activate-focus keys) "
              "(default-mouse-down keys 5 6))");
}

TEST_F(Activation, TheFocusMovesOnceAndToNoWindow) {
    open_tree();
    set_focus_window(sys);
    set_focus_window(sys);
    EXPECT_EQ(events(), "((activate-focus s))");
    set_focus_window(nullptr);
    EXPECT_EQ(focus_window, nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(events(), "((deactivate-focus s))");
}

TEST_F(Activation, MdiActivationActivatesAndDeactivatesTheTrees) {
    open_tree();
    WindowObject* t = shown("t", "blotter");
    shown("v", "t");
    for (const char* name : {"s", "t", "v"}) {
        eval_text((std::string("(record-activation (window-named '") + name + " test-kept-windows))").c_str());
    }
    activate_mdi_child(sys);
    EXPECT_EQ(sys->active, 1);
    EXPECT_EQ(blotter->first_child, sys);
    EXPECT_EQ(events(), "((activate s) (activate-focus s) (expose s))");
    SetActiveWindow(frame);
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(t->hwnd), 0);
    // Deactivation happens at once, activation when the pump takes the
    // message that follows it.
    EXPECT_EQ(events(), "((deactivate s) (deactivate-focus s) (deexpose s))");
    pump();
    EXPECT_EQ(blotter->first_child, t);
    EXPECT_EQ(t->active, 1);
    EXPECT_EQ(sys->active, 0);
    EXPECT_EQ(events(), "((activate t) (activate-focus t) (expose t) (activate v))");
    // Not while a modal resource dialog runs.
    activation_enabled = false;
    activate_mdi_child(sys);
    activation_enabled = true;
    EXPECT_EQ(events(), "()");
    EXPECT_EQ(t->active, 1);
}

TEST_F(Activation, AWindoidNeverBecomesTheActiveMdiChild) {
    open_tree();
    WindowObject* f = shown("f", "blotter", "", ":floating? t");
    activate_mdi_child(sys);
    EXPECT_EQ(SendMessageA(f->hwnd, WM_CHILDACTIVATE, 0, 0), 0);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), sys->hwnd);
    WindowObject* t = shown("t", "blotter");
    SetActiveWindow(frame);
    SendMessageA(t->hwnd, WM_CHILDACTIVATE, 0, 0);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), t->hwnd);
}

// A view whose deactivate destroys it: its later sibling still hears it.
TEST_F(Activation, ASiblingAfterAViewItsDeactivateDestroyedIsDeactivatedToo) {
    open_tree();
    WindowObject* t = shown("t", "blotter");
    WindowObject* a = shown("a", "t");
    shown("b", "t");
    ASSERT_EQ(t->first_child->next_sibling, a);
    eval_text("(record-activation (window-named 'a test-kept-windows))");
    eval_text("((window-named 'b test-kept-windows) (add-override 'deactivate (lambda () (send (self) destroy))))");
    activate_window_tree(t);
    EXPECT_EQ(a->active, 1);
    events();
    deactivate_window_tree(t);
    EXPECT_EQ(t->first_child, a);
    EXPECT_EQ(a->active, 0);
    EXPECT_NE(events().find("(deactivate a)"), std::string::npos);
}
