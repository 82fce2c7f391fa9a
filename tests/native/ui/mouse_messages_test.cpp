// The mouse through the window procedure: presses, moves and releases
// posted to real windows and pumped, on a tree of a system window, a view
// and a view inside it.
#include <string>

#include "core/eval.h"
#include "graphics/private_messages.h"
#include "tests/support/forms.h"
#include "tests/support/ui/input_fixture.h"
#include "ui/window/activation.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class MouseMessages : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        open_tree_and_view();
        w = open("w", "v", ":position '(5 . 5) :size '(20 . 30)");
        show(w);
        w->active = 1;
        pump();
        events();
    }
    static std::string xy(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
    WindowObject* w = nullptr;
};

}  // namespace

TEST_F(MouseMessages, APressDragAndReleaseOnThreeLevels) {
    hold_keys({VK_LBUTTON});
    post_and_pump(w->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(3, 4));
    EXPECT_EQ(events(), "((enter-mouse w) (ready-mouse-drag? w 3 4) (mouse-down-system w 3 4))");
    EXPECT_EQ(mouse.click_window, w);
    EXPECT_TRUE(mouse.pressed);
    EXPECT_EQ(GetCapture(), sys->hwnd);
    // With the button down the moves go to the click window, wherever
    // they are: here in the system window, outside w.
    post_and_pump(sys->hwnd, WM_MOUSEMOVE, MK_LBUTTON, at(150, 80));
    std::string there = xy(point_in(sys, w, POINT{150, 80}));
    EXPECT_EQ(events(), "((ready-mouse-drag? w " + there + ") (activate-cursor w " + there + ") (mouse-move-system w " +
                            there + "))");
    // Once the window is ready, the moves are drags from the click point.
    eval_text("(set! ready-drag t)");
    post_and_pump(sys->hwnd, WM_MOUSEMOVE, MK_LBUTTON, at(20, 30));
    std::string close_by = xy(point_in(sys, w, POINT{20, 30}));
    POINT d = point_in(sys, w, POINT{20 - 3, 30 - 4});
    EXPECT_EQ(events(), "((ready-mouse-drag? w " + close_by + ") (get-draggable? w " + close_by + ") (activate-cursor w " +
                            close_by + ") (mouse-drag-system w " + close_by + " " + xy(d) + "))");
    hold_keys({});
    post_and_pump(sys->hwnd, WM_LBUTTONUP, 0, at(150, 80));
    EXPECT_EQ(events(), "((mouse-up-system w " + there + "))");
    EXPECT_FALSE(mouse.pressed);
    EXPECT_FALSE(mouse.drag_in_progress);
    EXPECT_EQ(GetCapture(), nullptr);
    // A release with no press is the default procedure's.
    post_and_pump(sys->hwnd, WM_LBUTTONUP, 0, at(150, 80));
    EXPECT_EQ(events(), "()");
}

TEST_F(MouseMessages, AReleaseThatNeverArrivedEndsThePress) {
    hold_keys({VK_LBUTTON});
    post_and_pump(w->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(3, 4));
    events();
    hold_keys({});
    post_and_pump(sys->hwnd, WM_MOUSEMOVE, 0, at(150, 80));
    EXPECT_FALSE(mouse.pressed);
    EXPECT_EQ(events(), "((exit-mouse w) (enter-mouse s) (activate-cursor s 150 80) (mouse-move-system s 150 80))");
}

TEST_F(MouseMessages, TheCaptureWindowTakesEverythingInItsOwnCoordinates) {
    v->capture_mouse();
    hold_keys({VK_LBUTTON});
    // Left of and above v: negative.
    post_and_pump(sys->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(2, 3));
    EXPECT_EQ(events(), "((enter-mouse v) (ready-mouse-drag? v -8 -17) (mouse-down-system v -8 -17))");
    post_and_pump(w->hwnd, WM_MOUSEMOVE, MK_LBUTTON, at(1, 1));
    EXPECT_EQ(events(), "((ready-mouse-drag? v 6 6) (activate-cursor v 6 6) (mouse-move-system v 6 6))");
    hold_keys({});
    post_and_pump(sys->hwnd, WM_LBUTTONUP, 0, at(190, 95));
    EXPECT_EQ(events(), "((mouse-up-system v 180 75))");
    // The capture stays the window's after the press.
    EXPECT_EQ(GetCapture(), sys->hwnd);
    v->release_mouse();
}

TEST_F(MouseMessages, AModalWindowSwallowsAPressElsewhere) {
    WindowObject* m = open("m", "blotter", ":position '(200 . 300) :size '(50 . 50)");
    show(m);
    m->active = 1;
    set_symbol_global_value(sym("b"), blotter->language_object);
    set_symbol_global_value(sym("m"), m->language_object);
    eval_text("(send b set-modal m)");
    events();
    std::string in_m = xy(point_in(sys, m, POINT{5, 6}));
    eval_text("(set! modal-answer t)");
    post_and_pump(sys->hwnd, WM_LBUTTONDOWN, 0, at(5, 6));
    EXPECT_EQ(events(), "((out-of-modal m " + in_m + "))");
    EXPECT_FALSE(mouse.pressed);
    // nil lets it through; a press on the modal window itself is not asked.
    eval_text("(set! modal-answer nil)");
    post_and_pump(sys->hwnd, WM_LBUTTONDOWN, 0, at(5, 6));
    EXPECT_EQ(events(), "((out-of-modal m " + in_m + ") (enter-mouse s) (ready-mouse-drag? s 5 6) (mouse-down-system s 5 6))");
    post_and_pump(m->hwnd, WM_LBUTTONDOWN, 0, at(7, 8));
    EXPECT_EQ(events(), "((exit-mouse s) (enter-mouse m) (ready-mouse-drag? m 7 8) (mouse-down-system m 7 8))");
    eval_text("(send b set-modal nil)");
}

TEST_F(MouseMessages, APressOnTheBlotterIsTheDefaultProceduresAlone) {
    WindowObject* t = open("t", "blotter", ":position '(200 . 300)", "(set! handles-mouse? nil)");
    show(t);
    post_and_pump(t->hwnd, WM_LBUTTONDOWN, 0, at(5, 5));
    EXPECT_EQ(events(), "()");
    EXPECT_FALSE(mouse.pressed);
    EXPECT_EQ(mouse.click_window, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MouseMessages, DoubleClicksCountOnlyWhereTheWindowTakesThem) {
    WindowObject* single = open("single", "s", ":position '(0 . 150) :size '(20 . 20) :can-double-click? nil");
    show(single);
    single->active = 1;
    struct Case {
        WindowObject* window;
        UINT message;
        bool double_click;
        const char* sent;
    };
    const Case cases[] = {
        {v, WM_LBUTTONDBLCLK, true, "mouse-down-system"},
        {v, WM_LBUTTONDOWN, false, "mouse-down-system"},
        {single, WM_LBUTTONDBLCLK, false, "mouse-down-system"},
        {v, WM_RBUTTONDBLCLK, false, "right-mouse-down"},
        {v, WM_RBUTTONDOWN, false, "right-mouse-down"},
    };
    for (const Case& c : cases) {
        post_and_pump(c.window->hwnd, c.message, 0, at(1, 2));
        std::string log = events();
        EXPECT_NE(log.find(std::string("(") + c.sent + " "), std::string::npos) << log;
        EXPECT_EQ(is_double_click(nullptr), c.double_click) << c.message;
        EXPECT_EQ(is_double_click(c.window), c.double_click) << c.message;
        EXPECT_FALSE(is_double_click(sys));
        post_and_pump(c.window->hwnd, c.message == WM_RBUTTONDOWN || c.message == WM_RBUTTONDBLCLK ? WM_RBUTTONUP
                                                                                                     : WM_LBUTTONUP,
                      0, at(1, 2));
        events();
    }
    // A character clears it.
    post_and_pump(v->hwnd, WM_LBUTTONDBLCLK, 0, at(1, 2));
    post_and_pump(v->hwnd, WM_CHAR, 'a', 0);
    EXPECT_FALSE(is_double_click(nullptr));
}

TEST_F(MouseMessages, TheSyntheticMoveReportsTheCursorEvenWhenItStays) {
    POINT screen{4, 5};
    ClientToScreen(w->hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
    // A move the cursor's arrival makes.
    pump();
    events();
    for (int i = 0; i < 2; ++i) {
        post_and_pump(v->hwnd, WM_SYNTHETIC_MOUSE_MOVE);
        EXPECT_EQ(events(), "((activate-cursor w 4 5) (mouse-move-system w 4 5))");
    }
    SetCursorPos(1000, 700);
}

TEST_F(MouseMessages, AMethodThatDestroysItsOwnWindowEndsWhatItsMessageWasDoing) {
    struct Case {
        const char* selector;
        UINT message;
        const char* heard;
    };
    const Case cases[] = {
        {"enter-mouse", WM_LBUTTONDOWN, "((enter-mouse d))"},
        {"ready-mouse-drag?", WM_LBUTTONDOWN, "((enter-mouse d) (ready-mouse-drag? d))"},
        {"mouse-down-system", WM_LBUTTONDOWN, "((enter-mouse d) (ready-mouse-drag? d 3 4) (mouse-down-system d))"},
        {"activate-cursor", WM_MOUSEMOVE, "((enter-mouse d) (activate-cursor d))"},
    };
    for (const Case& c : cases) {
        WindowObject* d = open("d", "s", ":position '(0 . 120) :size '(20 . 20)");
        show(d);
        d->active = 1;
        HWND native = d->hwnd;
        set_symbol_global_value(sym("d"), d->language_object);
        eval_text((std::string("(d (add-override '") + c.selector + " (lambda _a (note '" + c.selector +
                   " 'd) (destroy))))").c_str());
        hold_keys({VK_LBUTTON});
        post_and_pump(native, c.message, 0, at(3, 4));
        hold_keys({});
        EXPECT_EQ(events(), c.heard) << c.selector;
        EXPECT_EQ(eval_text("(send d object-opened?)"), nil) << c.selector;
        EXPECT_EQ(mouse.click_window, nullptr) << c.selector;
        EXPECT_EQ(mouse.window_under, nullptr) << c.selector;
        post_and_pump(sys->hwnd, WM_LBUTTONUP, 0, at(3, 4));
        EXPECT_FALSE(mouse.pressed);
        events();
    }
}

TEST_F(MouseMessages, InactiveWindowsGetNoMovesButWindoidsDoAndAPressKeepsThemAll) {
    WindowObject* t = open("t", "blotter", ":position '(300 . 100) :size '(40 . 40)");
    WindowObject* f = open("f", "blotter", ":position '(300 . 400) :size '(40 . 40) :floating? t");
    for (WindowObject* x : {t, f}) show(x);
    t->active = f->active = 0;
    struct Case {
        WindowObject* over;
        bool pressed;
        const char* told;  // the window told mouse-move-system
    };
    const Case cases[] = {{t, false, "blotter"}, {f, false, "f"}, {t, true, "w"}, {f, true, "w"}};
    for (const Case& c : cases) {
        if (c.pressed) {
            hold_keys({VK_LBUTTON});
            post_and_pump(w->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(3, 4));
        }
        events();
        post_and_pump(c.over->hwnd, WM_MOUSEMOVE, c.pressed ? MK_LBUTTON : 0, at(5, 6 + c.pressed));
        std::string log = events();
        EXPECT_NE(log.find(std::string("(mouse-move-system ") + c.told + " "), std::string::npos) << log;
        hold_keys({});
        post_and_pump(sys->hwnd, WM_LBUTTONUP, 0, at(3, 4));
        events();
    }
}
