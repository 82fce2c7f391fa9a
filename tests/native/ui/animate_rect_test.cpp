// animate-rect on a real window paced by the tick clock, which advances by
// itself: the frames a path takes, the picture carried over the restored
// background, from the window itself or from a source view hidden from
// the background and clipped off the siblings in front of it; clicks
// posted to stop it or left queued; the paths and windows it refuses.
#include <string>

#include "core/memory.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "tests/support/forms.h"
#include "graphics/geometry.h"
#include "system/time_date.h"
#include "tests/support/output_capture.h"
#include "tests/support/processor_time.h"
#include "tests/support/ui/effects_fixture.h"
#include "tests/support/ui/textured_window_fixture.h"
#include "ui/window/window_object.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint32_t RED = rgb_pixel(255, 0, 0);
const std::string COPY = std::to_string(SRCCOPY);
const RECT BOX{50, 30, 90, 60};

class AnimateRect : public TexturedWindowTest {
protected:
    void SetUp() override {
        TexturedWindowTest::SetUp();
        TickClock::ticks = 0;
        TickClock::per_read = 1;
        // The readings of a call that waits for nothing (the evaluator's
        // own included).
        animate("((0 . 0))", 1, 1);
        overhead = took;
        pump_paints();
    }
    // (send s animate-rect BOX PATH STEP DELAY COPY SOURCE STOP), printed,
    // with the ticks it took.
    std::string animate(const std::string& path, int step, int delay, const std::string& source = "nil",
                        const std::string& stop = "nil") {
        uint32_t before = TickClock::ticks;
        Value answer = eval_text(("(send s animate-rect '" + rect_text(BOX) + " '" + path + " " + std::to_string(step) +
                                  " " + std::to_string(delay) + " " + COPY + " " + source + " " + stop + ")")
                                     .c_str());
        took = TickClock::ticks - before - overhead;
        return printed(answer);
    }
    static void click(HWND w, int x, int y) { PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    static bool click_waiting(HWND w) {
        MSG m;
        return PeekMessageA(&m, w, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
    }

    uint32_t (*real_clock)() = seam::tick_ms;
    seam::SeamGuard<uint32_t (*)()> clock{seam::tick_ms, TickClock::read};
    uint32_t took = 0, overhead = 0;
};

}  // namespace

TEST_F(AnimateRect, EachFrameMovesAtMostTheStepAndTakesTheDelay) {
    struct Case {
        const char* path;
        int step, delay;
        uint32_t frames;
        POINT end;
    } cases[] = {
        {"((0 . 0) (0 . 10))", 2, 3, 5, {10, 0}},
        {"((0 . 0) (0 . 10))", 0, 1, 10, {10, 0}},    // step 0 counts as 1
        {"((5 . 5) (25 . 15) (15 . -5))", 4, 2, 5 + 5, {-10, 10}},
        {"((7 . 7))", 3, 5, 0, {0, 0}},  // one point: no frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(animate(c.path, c.step, c.delay), "()");
        // Each frame waits delay ticks (50 / 3 ms each).
        EXPECT_GE(took, c.frames * c.delay);
        EXPECT_LE(took, c.frames * c.delay + 2);
        // The background is back along the path; the picture is where it
        // ended, until the invalidated rects are painted.
        TexturedScreen expected;
        expected.picture(BOX, moved(BOX, c.end.x, c.end.y));
        EXPECT_EQ(difference(expected), "");
        EXPECT_EQ(current_port.dc, nullptr);
        pump_paints();
        EXPECT_EQ(difference(TexturedScreen{}), "");
    }
}

// The real clock: the frames sleep rather than spin. The processor time
// beyond what the same animation takes without waiting stays small.
TEST_F(AnimateRect, TheFramesSleepBetweenTheirMoves) {
    seam::SeamGuard<uint32_t (*)()> real(seam::tick_ms, real_clock);
    double processor = processor_seconds();
    EXPECT_EQ(animate("((0 . 0) (0 . 4))", 1, 0), "()");
    double unpaced = processor_seconds() - processor;
    pump_paints();
    uint32_t start = TickCount();
    processor = processor_seconds();
    EXPECT_EQ(animate("((0 . 0) (0 . 4))", 1, 6), "()");
    EXPECT_GE(TickCount() - start, 24u);
    EXPECT_LT(processor_seconds() - processor - unpaced, 0.05);
}

TEST_F(AnimateRect, AClickOnThePictureStopsItWhenAsked) {
    // With stop t: the click on the picture, taken while the first frame
    // waits, ends it; the answer is the click and the picture's last rect.
    click(sys->hwnd, 70, 45);
    EXPECT_EQ(animate("((0 . 0) (0 . 100))", 2, 1, "nil", "t"), "((45 . 70) 52 30 92 60)");
    EXPECT_LE(took, 2u);
    EXPECT_FALSE(click_waiting(sys->hwnd));
    pump_paints();
    // A click elsewhere is dropped and the animation goes on.
    click(sys->hwnd, 5, 5);
    EXPECT_EQ(animate("((0 . 0) (0 . 20))", 2, 1, "nil", "t"), "()");
    EXPECT_FALSE(click_waiting(sys->hwnd));
    pump_paints();
    // With stop nil, clicks stay in the queue.
    click(sys->hwnd, 70, 45);
    EXPECT_EQ(animate("((0 . 0) (0 . 20))", 2, 1), "()");
    EXPECT_TRUE(click_waiting(sys->hwnd));
    pump_paints();
    // With a list, a click in any of its windows stops it too.
    shown("o", "s", ":position '(70 . 150) :size '(20 . 20)");
    pump_paints();
    click(sys->hwnd, 155, 75);
    EXPECT_EQ(animate("((0 . 0) (0 . 20))", 2, 1, "nil", "(list (window-named 'o test-kept-windows))"),
              "((75 . 155) 52 30 92 60)");
}

TEST_F(AnimateRect, ASourceViewIsTheImageLeftOutOfTheBackgroundAndItsFrontSiblingsStay) {
    eval_text("(set! paint-action (lambda (_n) (if (eq? _n 's) (paint-texture)"
              " (if (eq? _n 'v) (send (self) color-rect 0 0 40 30 '(65535 0 0))))))");
    WindowObject* v = shown("v", "s", ":position '(30 . 50) :size '(30 . 40) :erase? t");
    shown("f", "s", ":position '(30 . 130) :size '(30 . 20) :erase? t");
    pump_paints();
    EXPECT_EQ(animate("((0 . 0) (0 . 70))", 10, 1, "(window-named 'v test-kept-windows)"), "()");
    EXPECT_TRUE(v->visible);
    DibSurface screen(TEXTURED_WIDTH, TEXTURED_HEIGHT);
    capture(sys, screen);
    // The view's place shows the background; the picture went on behind f
    // (white) and ended at (120, 30) beyond it.
    EXPECT_EQ(screen.pixel(60, 40), texture(60, 40));
    EXPECT_EQ(screen.pixel(135, 45), WHITE);
    EXPECT_EQ(screen.pixel(155, 45), RED);
    EXPECT_EQ(screen.pixel(125, 45), RED);
    EXPECT_EQ(screen.pixel(165, 45), texture(165, 45));
}

TEST_F(AnimateRect, LongPathsAndWindowsThatAreNotAreRefused) {
    eval_text("(define long nil)");
    for (int i = 0; i < 32768; ++i) set_symbol_global_value(sym("long"), cons(make_point_value(0, 0), eval_text("long")));
    expect_error(2, eval_text("long"), [] { eval_text("(send s animate-rect '(0 0 10 10) long 1 0 0 nil nil)"); });
    eval_text("(define ring (list '(0 . 0) '(0 . 5)))");
    eval_text("(set-cdr! (cdr ring) ring)");
    expect_error(2, eval_text("ring"), [] { eval_text("(send s animate-rect '(0 0 10 10) ring 1 0 0 nil nil)"); });
    expect_error(2, make_fixnum(5), [] { eval_text("(send s animate-rect '(0 0 10 10) '((0 . 0)) 1 0 0 5 nil)"); });
    expect_error(2, make_fixnum(7), [] { eval_text("(send s animate-rect '(0 0 10 10) '((0 . 0)) 1 0 0 nil '(7))"); });
    EXPECT_EQ(current_port.dc, nullptr);
    // 32767 points are a path.
    eval_text("(set! long (cdr long))");
    EXPECT_EQ(printed(eval_text("(send s animate-rect '(0 0 10 10) long 1 0 0 nil nil)")), "()");
}
