// The message pump: what each event mask takes and in which order, the
// keys offered to the image, the mouse messages readdressed to a parent,
// the throw a window procedure deferred, the synthetic moves and the
// button state.
#include <algorithm>
#include <string>
#include <vector>

#include "core/eval.h"
#include "core/registration.h"
#include "core/seams.h"
#include "core/send.h"
#include "graphics/private_messages.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/input_fixture.h"
#include "ui/events/event_pump.h"
#include "ui/seams.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// A plain window that logs the messages dispatched to it.
std::vector<UINT> dispatched;

LRESULT CALLBACK logging_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
    }
    if (message == WM_ENABLE || message == WM_LBUTTONDOWN || message == WM_KEYDOWN || message == WM_PAINT ||
        message == WM_TIMER || message == WM_USER + 7) {
        dispatched.push_back(message);
        return 0;
    }
    return DefWindowProcA(w, message, wparam, lparam);
}

HWND make_logging_window() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = logging_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PumpTestWindow";
    RegisterClassA(&wc);
    return CreateWindowExA(WS_EX_NOACTIVATE, "PumpTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

// The window procedures of a view and its parent, logging the mouse moves
// they are given before their own procedure.
struct Heard {
    HWND hwnd;
    POINT at;
};
std::vector<Heard> heard;
WNDPROC original_proc = nullptr;

LRESULT CALLBACK listening_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOUSEMOVE) heard.push_back({w, POINT{static_cast<int16_t>(LOWORD(lparam)), static_cast<int16_t>(HIWORD(lparam))}});
    return CallWindowProcA(original_proc, w, message, wparam, lparam);
}

void listen(HWND w) {
    original_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listening_proc)));
}

// (defer-throw tag value): what a window procedure run by Windows leaves.
Value p_defer_throw(Value tag, Value value) {
    deferred_throw = {tag, value};
    return no_value;
}

// (resize window width height): the window's set_size, as a primitive.
Value p_resize(Value window, Value width, Value height) {
    window_of(window)->set_size(fixnum_payload(width), fixnum_payload(height));
    return no_value;
}

int exit_code = -1;
void record_exit(int code) { exit_code = code; }

bool pending(HWND w, UINT message) {
    MSG msg;
    return PeekMessageA(&msg, w, message, message, PM_NOREMOVE);
}

class EventPump : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        open_tree_and_view();
        eval_text("(define key-answer nil)");
        register_subr2("defer-throw", p_defer_throw);
        register_subr3("resize", p_resize);
    }
};

}  // namespace

TEST_F(EventPump, EachMaskTakesItsGroupsInOrder) {
    HWND w = make_logging_window();
    struct Case {
        int32_t mask;
        std::vector<UINT> taken;
    };
    // Of the activation group, a message that no other program's activation
    // sends.
    const UINT activate = WM_ENABLE, press = WM_LBUTTONDOWN, key = WM_KEYDOWN, paint = WM_PAINT, timer = WM_TIMER,
               user = WM_USER + 7;
    const Case cases[] = {
        {0, {timer}},
        {0x0140, {activate, paint, timer}},
        {0x0002, {press, timer}},
        {0x0004, {press, timer}},
        {0x0010, {key, timer}},
        {0x0040, {paint, timer}},
        // Not the queue's order: what was posted first comes last.
        {0xFFFF, {activate, press, key, paint, timer, user}},
        {-1, {activate, press, key, paint, timer, user}},
    };
    for (const Case& c : cases) {
        pump();
        dispatched.clear();
        PostMessageA(w, user, 0, 0);
        PostMessageA(w, WM_TIMER, 1, 0);
        PostMessageA(w, WM_KEYDOWN, VK_F5, 1);
        PostMessageA(w, WM_LBUTTONDOWN, 0, 0);
        InvalidateRect(w, nullptr, FALSE);
        PostMessageA(w, WM_ENABLE, TRUE, 0);
        process_events(c.mask);
        EXPECT_EQ(dispatched, c.taken) << c.mask;
        // What a narrow mask leaves stays pending for the next pass.
        pump();
        for (UINT m : {activate, press, key, paint, timer, user}) {
            EXPECT_NE(std::find(dispatched.begin(), dispatched.end(), m), dispatched.end()) << c.mask << " " << m;
        }
    }
    DestroyWindow(w);
}

TEST_F(EventPump, TheQuitMessageIsNeverLeftWaiting) {
    seam::SeamGuard<void (*)(int)> exit(seam::run_exit_sequence, record_exit);
    exit_code = -1;
    PostQuitMessage(7);
    process_events(0);
    EXPECT_EQ(exit_code, 7);
}

TEST_F(EventPump, SpecialKeysAndChordsAreOfferedToTheImageFirst) {
    eval_text("(define (system-key-down _c) (note 'system-key-down _c) key-answer)");
    set_focus_window(v);
    events();
    constexpr LPARAM EXTENDED = 1 << 24;
    struct Case {
        UINT vk;
        LPARAM extended;
        int held;  // 0: nothing
        const char* answer;
        const char* heard;
    };
    const Case cases[] = {
        {VK_RETURN, EXTENDED, 0, "t", "((system-key-down 3))"},
        {VK_RETURN, 0, 0, "t", "((system-key-down 13))"},
        // nil lets the key go on: translated, it comes as a character.
        {VK_RETURN, 0, 0, "nil", "((system-key-down 13) (key-down v 13))"},
        {VK_F1, 0, 0, "t", "((system-key-down 378))"},
        {VK_END, EXTENDED, 0, "t", "((system-key-down 4))"},
        {VK_LEFT, EXTENDED, 0, "t", "((system-key-down 28))"},
        {VK_DELETE, EXTENDED, 0, "t", "((system-key-down 127))"},
        {'A', 0, VK_CONTROL, "nil", "((system-key-down 65) (key-down v 1))"},
        {'A', 0, VK_CONTROL, "t", "((system-key-down 65))"},
        {'7', 0, VK_MENU, "t", "((system-key-down 55))"},
        // A plain letter or digit, or a key without a code, is never offered.
        {'A', 0, 0, "t", "((key-down v 97))"},
        {'7', 0, 0, "t", "((key-down v 55))"},
        {VK_SHIFT, 0, 0, "t", "()"},
        {0xDE, 0, 0, "t", "((key-down v 39))"},
    };
    for (const Case& c : cases) {
        eval_text((std::string("(set! key-answer ") + c.answer + ")").c_str());
        if (c.held) hold_keys({c.held});
        LPARAM data = 1 | (static_cast<LPARAM>(MapVirtualKeyA(c.vk, MAPVK_VK_TO_VSC)) << 16) | c.extended;
        post_and_pump(sys->hwnd, WM_KEYDOWN, c.vk, data);
        hold_keys({});
        EXPECT_EQ(events(), c.heard) << c.vk << " " << c.answer;
    }
}

TEST_F(EventPump, AThrowDeferredDuringAConsumedKeyLeavesAtOnce) {
    eval_text("(define (system-key-down _c) (defer-throw 'out _c) t)");
    PostMessageA(sys->hwnd, WM_KEYDOWN, VK_F2, 1);
    PostMessageA(sys->hwnd, WM_USER + 7, 0, 0);
    EXPECT_EQ(eval_text("(catch 'out (process-events) 'finished)"), make_fixnum(376));
    EXPECT_TRUE(pending(sys->hwnd, WM_USER + 7));
}

TEST_F(EventPump, AMouseMessageOfAWindowThatLeavesTheMouseGoesToItsParentOnce) {
    WindowObject* n = open("n", "v", ":position '(10 . 20) :size '(30 . 40)", "(set! handles-mouse? nil)");
    WindowObject* g = open("g", "n", ":position '(3 . 4) :size '(10 . 10)", "(set! handles-mouse? nil)");
    for (WindowObject* x : {n, g}) show(x);
    listen(v->hwnd);
    listen(n->hwnd);
    listen(g->hwnd);
    heard.clear();
    post_and_pump(n->hwnd, WM_MOUSEMOVE, 0, at(2, 3));
    post_and_pump(g->hwnd, WM_MOUSEMOVE, 0, at(1, 1));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].hwnd, v->hwnd);
    EXPECT_EQ(heard[0].at.x, 22);
    EXPECT_EQ(heard[0].at.y, 13);
    EXPECT_EQ(heard[1].hwnd, n->hwnd);
    EXPECT_EQ(heard[1].at.x, 5);
    EXPECT_EQ(heard[1].at.y, 4);
}

TEST_F(EventPump, AThrowOutOfAMouseDownEndsTheProcessEventsThatDispatchedIt) {
    set_symbol_global_value(sym("v"), v->language_object);
    eval_text("(v (add-override 'mouse-down-system (lambda (_x _y) (throw 'out (list _x _y)))))");
    PostMessageA(v->hwnd, WM_LBUTTONDOWN, 0, at(1, 2));
    PostMessageA(v->hwnd, WM_LBUTTONDOWN, 0, at(1, 2));
    EXPECT_EQ(printed(eval_text("(catch 'out (process-events) 'finished)")), "(1 2)");
    // The window procedure had finished the press; the second waits.
    EXPECT_TRUE(mouse.pressed);
    EXPECT_EQ(mouse.click_window, v);
    MSG second;
    EXPECT_TRUE(PeekMessageA(&second, v->hwnd, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(deferred_throw.tag, nil);
}

TEST_F(EventPump, AThrowDeferredInsideAPrimitivesCallLeavesThatPrimitive) {
    set_symbol_global_value(sym("sw"), sys->language_object);
    set_symbol_global_value(sym("v"), v->language_object);
    eval_text("(sw (add-override 'size-update (lambda (_w _h) (throw 'out (list _w _h)))))");
    EXPECT_EQ(printed(eval_text("(catch 'out (resize sw 250 120) 'finished)")), "(200 100)");
    EXPECT_EQ(deferred_throw.tag, nil);
    // An earlier one stays for the pump when the call defers nothing.
    eval_text("(defer-throw 'out 5)");
    EXPECT_EQ(eval_text("(catch 'out (resize v 70 50) 'finished)"), sym("finished"));
    EXPECT_EQ(eval_text("(catch 'out (process-events) 'finished)"), make_fixnum(5));
}

TEST_F(EventPump, AtMostOneSyntheticMoveWaits) {
    pump();
    mouse.last_point = POINT{3, 4};
    flush_mouse_messages(v->hwnd);
    flush_mouse_messages(v->hwnd);
    EXPECT_EQ(mouse.last_point.x, -1);
    EXPECT_EQ(mouse.last_point.y, -1);
    MSG msg;
    int moves = 0;
    while (PeekMessageA(&msg, v->hwnd, WM_SYNTHETIC_MOUSE_MOVE, WM_SYNTHETIC_MOUSE_MOVE, PM_REMOVE)) ++moves;
    EXPECT_EQ(moves, 1);
    // None while a release waits.
    PostMessageA(v->hwnd, WM_LBUTTONUP, 0, 0);
    flush_mouse_messages(v->hwnd);
    EXPECT_FALSE(pending(v->hwnd, WM_SYNTHETIC_MOUSE_MOVE));
    pump();
}

TEST_F(EventPump, AButtonIsStillDownUntilItsReleaseIsQueued) {
    EXPECT_FALSE(still_down());
    hold_keys({VK_RBUTTON});
    EXPECT_TRUE(still_down());
    hold_keys({VK_LBUTTON});
    EXPECT_TRUE(still_down());
    PostMessageA(v->hwnd, WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(still_down());
    hold_keys({});
    pump();
}
