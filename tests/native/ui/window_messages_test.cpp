// The window procedure's rows for size limits, characters, control
// commands, scroll bars, the wheel and the end of the session.
#include <string>

#include "core/eval.h"
#include "graphics/cursors.h"
#include "graphics/private_messages.h"
#include "tests/support/forms.h"
#include "tests/support/ui/input_fixture.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class WindowMessages : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        open_tree_and_view();
    }
};

}  // namespace

TEST_F(WindowMessages, GrowLimitsAreClientSizesWithTheFrameAdded) {
    RECT outer, inner;
    GetWindowRect(sys->hwnd, &outer);
    GetClientRect(sys->hwnd, &inner);
    LONG dw = (outer.right - outer.left) - inner.right, dh = (outer.bottom - outer.top) - inner.bottom;
    ASSERT_GT(dw, 0);
    ASSERT_GT(dh, 0);
    struct Case {
        const char* answer;
        bool taken;
    };
    const Case cases[] = {{"'(100 50 800 600)", true}, {"nil", false},        {"'(1 2 3)", false},
                          {"'(1 2 3 4 5)", false},     {"'(1 2 3 \"4\")", false}, {"7", false}};
    for (const Case& c : cases) {
        eval_text((std::string("(set! grow-limits ") + c.answer + ")").c_str());
        MINMAXINFO info{};
        info.ptMinTrackSize = POINT{-1, -1};
        info.ptMaxTrackSize = POINT{-2, -2};
        SendMessageA(sys->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        if (c.taken) {
            EXPECT_EQ(info.ptMinTrackSize.x, 100 + dw);
            EXPECT_EQ(info.ptMinTrackSize.y, 50 + dh);
            EXPECT_EQ(info.ptMaxTrackSize.x, 800 + dw);
            EXPECT_EQ(info.ptMaxTrackSize.y, 600 + dh);
        } else {
            EXPECT_EQ(info.ptMinTrackSize.x, -1) << c.answer;
            EXPECT_EQ(info.ptMaxTrackSize.y, -2) << c.answer;
        }
    }
    // Windows keeps a resize within them.
    eval_text("(set! grow-limits '(50 40 250 120))");
    sys->set_size(400, 300);
    GetClientRect(sys->hwnd, &inner);
    EXPECT_EQ(inner.right, 250);
    EXPECT_EQ(inner.bottom, 120);
}

TEST_F(WindowMessages, AScrollBarScrollsWithinItsRange) {
    HWND bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | SBS_VERT, 180, 0, 16, 100, sys->hwnd, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
    SetScrollPos(bar, SB_CTL, 9, FALSE);
    eval_text("(set! line-amount 5)");
    struct Case {
        UINT message;
        WORD code, thumb;
        int position_after;
        const char* sent;
    };
    const Case cases[] = {
        {WM_VSCROLL, SB_LINEDOWN, 0, 10, "((scroll s 0 1))"},  // 5 kept to the end of the range
        {WM_VSCROLL, SB_LINEDOWN, 0, 10, "()"},                // at the end already
        {WM_VSCROLL, SB_PAGEUP, 0, 0, "((scroll s 0 -10))"},
        {WM_VSCROLL, SB_LINEUP, 0, 0, "()"},
        {WM_VSCROLL, SB_THUMBPOSITION, 4, 4, "((scroll s 0 4))"},
        {WM_HSCROLL, SB_LINEUP, 0, 0, "((scroll s -4 0))"},
        {WM_HSCROLL, SB_PAGEDOWN, 0, 10, "((scroll s 10 0))"},
        {WM_VSCROLL, SB_ENDSCROLL, 0, 10, "((end-scroll s))"},
        {WM_VSCROLL, SB_TOP, 0, 10, "()"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageA(sys->hwnd, c.message, MAKEWPARAM(c.code, c.thumb), reinterpret_cast<LPARAM>(bar)), 0);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.position_after) << c.code;
        EXPECT_EQ(events(), c.sent) << c.code;
    }
    // An amount that is no integer counts as 0.
    eval_text("(set! line-amount \"5\")");
    SendMessageA(sys->hwnd, WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
    EXPECT_EQ(events(), "()");
    DestroyWindow(bar);
}

TEST_F(WindowMessages, TheWheelScrollsTheWindow) {
    post_and_pump(sys->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    post_and_pump(sys->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
    EXPECT_EQ(events(), "((scroll-window s 0 -120 t) (scroll-window s 0 240 t))");
}

TEST_F(WindowMessages, CharactersGoToTheFocusWindow) {
    post_and_pump(sys->hwnd, WM_CHAR, 'a');
    EXPECT_EQ(events(), "()");
    set_focus_window(v);
    events();
    post_and_pump(sys->hwnd, WM_CHAR, 'a');
    post_and_pump(v->hwnd, WM_CHAR, 0xE9);
    EXPECT_EQ(events(), "((key-down v 97) (key-down v 233))");
}

TEST_F(WindowMessages, AControlCommandSelectsTheControlUnderTheWatch) {
    reset_cursor_state();
    mouse.pressed = true;
    SendMessageA(sys->hwnd, WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), reinterpret_cast<LPARAM>(v->hwnd));
    EXPECT_EQ(events(), "((select v ()))");
    EXPECT_FALSE(mouse.pressed);
    // The watch shows until the loop runs again: the frame has its restore.
    MSG restore;
    EXPECT_TRUE(PeekMessageA(&restore, frame, WM_RESTORE_CURSOR, WM_RESTORE_CURSOR, PM_REMOVE));
    end_watch_cursor();
    // A menu's command (no control) and a foreign control select nothing.
    post_and_pump(sys->hwnd, WM_COMMAND, 7, 0);
    HWND foreign = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, sys->hwnd, nullptr, GetModuleHandleA(nullptr),
                                   nullptr);
    post_and_pump(sys->hwnd, WM_COMMAND, 7, reinterpret_cast<LPARAM>(foreign));
    EXPECT_EQ(events(), "()");
    DestroyWindow(foreign);
}

TEST_F(WindowMessages, TheSessionMayEnd) {
    EXPECT_EQ(SendMessageA(sys->hwnd, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_EQ(SendMessageA(v->hwnd, WM_QUERYENDSESSION, 0, 0), 1);
}
