// The event primitives over a real tree: the mouse and focus state as the
// image reads it, the flushes of the queue, the mouse reported again, the
// button still down, the modifier keys from the thread's key state, and
// the blotter.
#include <string>
#include <utility>
#include <vector>

#include "core/eval.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/recorder_fixture.h"
#include "ui/events/event_pump.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class EventPrimitives : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        GetKeyboardState(saved_keys_);
    }
    void TearDown() override {
        SetKeyboardState(saved_keys_);
        RecorderTest::TearDown();
    }
    // A view v of s, shown, bound to the global v; s bound to s.
    WindowObject* open_view() {
        open_tree();
        WindowObject* v = open("v", "s", ":position '(5 . 6) :size '(10 . 20)");
        show(v);
        set_symbol_global_value(sym("v"), v->language_object);
        set_symbol_global_value(sym("s"), sys->language_object);
        events();
        return v;
    }
    static void hold_keys(const std::vector<std::pair<int, BYTE>>& keys) {
        BYTE state[256] = {};
        for (const auto& [key, bits] : keys) state[key] = bits;
        SetKeyboardState(state);
    }
    static bool pending(HWND hwnd, UINT first, UINT last) {
        MSG msg;
        return PeekMessageA(&msg, hwnd, first, last, PM_NOREMOVE);
    }
    static void drop(HWND hwnd, UINT message) {
        MSG msg;
        while (PeekMessageA(&msg, hwnd, message, message, PM_REMOVE)) {
        }
    }

private:
    BYTE saved_keys_[256] = {};
};

}  // namespace

TEST_F(EventPrimitives, TheMouseAndTheFocusAsTheImageReadsThem) {
    EXPECT_EQ(eval_text("(get-blotter)"), nil);
    WindowObject* v = open_view();
    mouse.click_window = v;
    mouse.click_point = POINT{3, 4};
    mouse.double_clicked = true;
    mouse.last_point = POINT{7, 8};
    mouse.window_under = v;
    mouse.pressed = true;
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"(last-click-point)", "(4 . 3)"},
        {"(last-click-point-x)", "3"},
        {"(last-click-point-y)", "4"},
        {"(eq? (last-click-window) v)", "t"},
        {"(last-click-time)", "0"},
        // A double click, and on v only.
        {"(double-click? nil)", "t"},
        {"(double-click? v)", "t"},
        {"(double-click? s)", "()"},
        {"(double-click? 12)", "()"},
        {"(last-mouse-point)", "(8 . 7)"},
        {"(has-mouse-moved? (last-mouse-point))", "()"},
        {"(has-mouse-moved? '(8 . 6))", "t"},
        {"(eq? (mouse-window) v)", "t"},
        {"(in-mouse-down?)", "t"},
        {"(eq? (get-blotter) blotter)", "t"},
        {"(get-focus)", "()"},
        {"(set-focus v)", "<no-value>"},
        {"(eq? (get-focus) v)", "t"},
        {"(set-focus nil)", "<no-value>"},
        {"(get-focus)", "()"},
    };
    eval_text("(define blotter (get-blotter))");
    for (const auto& [form, expected] : cases) EXPECT_EQ(printed(eval_text(form)), expected) << form;
    EXPECT_EQ(events(), "((activate-focus v) (deactivate-focus v))");
    // Not the kind of native object a window is: an unopened window.
    eval_text("(define unopened (make-instance obj-window))");
    expect_error(2, eval_text("unopened"), [] { eval_text("(set-focus unopened)"); });
}

TEST_F(EventPrimitives, FlushingDropsTheQueuedKeysAndEndsThePress) {
    open_view();
    eval_text("(send v capture-mouse)");
    mouse.pressed = true;
    PostMessageA(sys->hwnd, WM_KEYDOWN, 'A', 0);
    PostMessageA(sys->hwnd, WM_CHAR, 'a', 0);
    PostMessageA(sys->hwnd, WM_KEYUP, 'A', 0);
    PostMessageA(sys->hwnd, WM_APP, 0, 0);
    // The mouse flush leaves the keys.
    eval_text("(flush-mouse-events)");
    EXPECT_EQ(mouse.capture_window, nullptr);
    EXPECT_FALSE(mouse.pressed);
    EXPECT_TRUE(pending(sys->hwnd, WM_KEYDOWN, WM_KEYUP));
    eval_text("(send v capture-mouse)");
    mouse.pressed = true;
    eval_text("(flush-all-events)");
    EXPECT_EQ(mouse.capture_window, nullptr);
    EXPECT_FALSE(mouse.pressed);
    EXPECT_FALSE(pending(nullptr, WM_KEYDOWN, 0x0108));
    EXPECT_TRUE(pending(sys->hwnd, WM_APP, WM_APP));
    drop(sys->hwnd, WM_APP);
}

TEST_F(EventPrimitives, TheMouseIsReportedAgainOnceAndNotBeforeARelease) {
    WindowObject* v = open_view();
    const UINT report = WM_USER + 2;
    mouse.last_point = POINT{7, 8};
    eval_text("(v (reset-mouse))");
    EXPECT_EQ(mouse.last_point.x, -1);
    EXPECT_EQ(mouse.last_point.y, -1);
    // To the system window; one move waiting is enough.
    EXPECT_TRUE(pending(sys->hwnd, report, report));
    EXPECT_FALSE(pending(v->hwnd, report, report));
    eval_text("(v (reset-mouse))");
    drop(sys->hwnd, report);
    EXPECT_FALSE(pending(sys->hwnd, report, report));
    PostMessageA(sys->hwnd, WM_LBUTTONUP, 0, 0);
    eval_text("(s (reset-mouse))");
    EXPECT_FALSE(pending(sys->hwnd, report, report));
    drop(sys->hwnd, WM_LBUTTONUP);
    // Outside a window's method there is no window to report to.
    expect_error(2, [] { eval_text("(reset-mouse)"); });
}

TEST_F(EventPrimitives, AButtonIsStillDownUntilItsReleaseIsQueued) {
    open_view();
    hold_keys({});
    EXPECT_EQ(eval_text("(stilldown)"), nil);
    for (int button : {VK_LBUTTON, VK_RBUTTON}) {
        hold_keys({{button, 0x80}});
        EXPECT_EQ(eval_text("(stilldown)"), sym("t")) << button;
    }
    for (UINT release : {WM_LBUTTONUP, WM_NCLBUTTONUP}) {
        PostMessageA(sys->hwnd, release, 0, 0);
        EXPECT_EQ(eval_text("(stilldown)"), nil) << release;
        drop(sys->hwnd, release);
    }
}

TEST_F(EventPrimitives, TheModifierKeysFromTheKeyState) {
    struct Case {
        std::vector<std::pair<int, BYTE>> keys;
        const char* answers;  // shift capslock option control cmd menu
    };
    const Case cases[] = {
        {{}, "(() () () () () ())"},
        {{{VK_SHIFT, 0x80}}, "(t () () () () ())"},
        // Caps Lock counts when toggled on, held or not.
        {{{VK_CAPITAL, 0x01}}, "(() t () () () ())"},
        {{{VK_CAPITAL, 0x80}}, "(() () () () () ())"},
        {{{VK_MENU, 0x80}}, "(() () t () () ())"},
        {{{VK_CONTROL, 0x80}}, "(() () () t () t)"},
        {{{VK_SHIFT, 0x80}, {VK_CAPITAL, 0x81}, {VK_MENU, 0x80}, {VK_CONTROL, 0x80}}, "(t t t t () t)"},
    };
    for (const Case& c : cases) {
        hold_keys(c.keys);
        EXPECT_EQ(printed(eval_text("(list (shift-key?) (capslock-key?) (option-key?) (control-key?) (cmd-key?)"
                                    " (menu-key?))")),
                  c.answers);
    }
}

TEST_F(EventPrimitives, WithoutEventTheEvaluatorPumpsNothingButTheImageMay) {
    open_view();
    // The evaluator's poll pumps as in the program.
    auto saved = seam::process_events;
    seam::process_events = process_events;
    // A fifth of a second of evaluation, long past the evaluator's poll.
    eval_text("(define (busy-from _t0) (while (< (- (tick-count) _t0) 12) nil))");
    eval_text("(define (busy) (busy-from (tick-count)))");
    PostMessageA(sys->hwnd, WM_APP, 0, 0);
    eval_text("(without-event (busy))");
    EXPECT_TRUE(pending(sys->hwnd, WM_APP, WM_APP));
    eval_text("(without-event (process-events nil))");
    EXPECT_FALSE(pending(sys->hwnd, WM_APP, WM_APP));
    PostMessageA(sys->hwnd, WM_APP, 0, 0);
    eval_text("(busy)");
    EXPECT_FALSE(pending(sys->hwnd, WM_APP, WM_APP));
    seam::process_events = saved;
}
