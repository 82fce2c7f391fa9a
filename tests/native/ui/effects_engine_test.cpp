// The effects engine through the language: the steps drawn, the timed loop
// paced by the tick clock, the finishing copy, the values it refuses; and
// the plain copies copy-bits and copy-bits-from.
#include <vector>

#include "core/seams.h"
#include "core/symbols.h"
#include "graphics/offscreen_world.h"
#include "system/time_date.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/processor_time.h"
#include "tests/support/ui/effects_fixture.h"
#include "ui/effects/effect_state.h"
#include "ui/window/window_port.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00;

// Each step drawn advances the tick clock by per_step.
uint32_t per_step = 0;
uint32_t& ticks = TickClock::ticks;

std::vector<int16_t> drawn;  // the steps the step function was called with
void record_step(WindowObject*, EffectState&, int16_t step) {
    drawn.push_back(step);
    ticks += per_step;
}

// The system window's offscreen red with a black square.
class EffectsEngine : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        fill_offscreen(system->bounds, RED);
        fill_offscreen(RECT{50, 30, 60, 40}, 0);
        drawn.clear();
        per_step = 0;
    }
    void fill_screen(uint32_t rgb) { EffectsTest::fill_screen(system->bounds, rgb); }
    // A new effect over the rect on the system window, as the global e.
    Value make_effect(RECT r) {
        Value e = make_effect_value(new_effect_state(system, 0, -1, r, record_step));
        set_symbol_global_value(sym("e"), e);
        return e;
    }
    EffectState* state(Value e) { return effect_argument(e); }
};

}  // namespace

TEST_F(EffectsEngine, StepsAreCappedAtTheLastAndMayGoBack) {
    Value e = make_effect(RECT{0, 0, 20, 20});
    EXPECT_EQ(eval_text("(send s get-nb-step e)"), make_fixnum(256));
    WindowFocus focus(system);
    eval_text("(send s action-effect e 300)");
    EXPECT_EQ(state(e)->current_step, 256);
    eval_text("(send s action-effect e 100)");
    eval_text("(send s action-effect e -7)");
    EXPECT_EQ(drawn, (std::vector<int16_t>{256, 100, -7}));
    EXPECT_EQ(state(e)->current_step, -7);
    eval_text("(send s finishing-effect e)");
}

TEST_F(EffectsEngine, TheLoopWithoutDelayDrawsEachIncrementThenTheWhole) {
    struct Case {
        int increment;
        size_t draws;
    };
    for (Case c : {Case{16, 16}, Case{0, 256}, Case{-3, 256}, Case{100, 3}}) {
        SCOPED_TRACE(c.increment);
        fill_screen(GREEN);
        drawn.clear();
        Value e = make_effect(RECT{0, 0, 100, 50});
        {
            WindowFocus focus(system);
            eval_text(("(send s loop-effect e " + std::to_string(c.increment) + " 0)").c_str());
        }
        ASSERT_EQ(drawn.size(), c.draws);
        EXPECT_EQ(drawn.front(), std::max(c.increment, 1));
        EXPECT_EQ(drawn.back(), 256);
        // The value is spent; the whole rect was copied.
        EXPECT_EQ(cell_data_word(e), 0u);
        EXPECT_EQ(at(99, 49), RED);
        EXPECT_EQ(at(55, 35), BLACK);
        EXPECT_EQ(at(100, 49), GREEN);
        EXPECT_EQ(at(99, 50), GREEN);
    }
}

TEST_F(EffectsEngine, TheTimedLoopIsPacedByTheTickClock) {
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, TickClock::read);
    struct Case {
        const char* what;
        int increment;
        uint32_t step_cost;
        size_t draws;
        uint32_t ticks;
    };
    // Fast drawing: one step a tick. Slow drawing (three ticks a step) is
    // caught up by ever larger increments: 1, 4, 7, 10, ...
    for (Case c : {Case{"fast", 1, 0, 256, 256}, Case{"sixteen at a time", 16, 0, 16, 16},
                   Case{"slow", 1, 3, 14, 56}}) {
        SCOPED_TRACE(c.what);
        drawn.clear();
        ticks = 0;
        per_step = c.step_cost;
        Value e = make_effect(RECT{0, 0, 10, 10});
        WindowFocus focus(system);
        eval_text(("(send s loop-effect e " + std::to_string(c.increment) + " 1)").c_str());
        EXPECT_EQ(drawn.size(), c.draws);
        EXPECT_EQ(drawn.back(), 256);
        EXPECT_NEAR(double(ticks), double(c.ticks), 2.0);
        EXPECT_EQ(cell_data_word(e), 0u);
    }
}

// The real clock: the loop sleeps between its steps rather than spinning.
TEST_F(EffectsEngine, TheTimedLoopSleepsBetweenItsSteps) {
    make_effect(RECT{0, 0, 10, 10});
    WindowFocus focus(system);
    uint32_t start = TickCount();
    double processor = processor_seconds();
    eval_text("(send s loop-effect e 64 6)");
    // On the real clock a late wake-up skips a step, as the loop should;
    // the exact steps are the tick seam's tests'.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), 256);
    EXPECT_LE(drawn.size(), 4u);
    EXPECT_GE(TickCount() - start, 18u);
    // A loop that spun would use the whole wait; a third of it leaves room
    // for the steps themselves on a loaded machine or under collector stress.
    EXPECT_LT(processor_seconds() - processor, (TickCount() - start) / 60.0 / 3);
}

TEST_F(EffectsEngine, AClockGoingBackEndsTheWait) {
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, [] {
        // Far ahead at the first reading, then back to the start.
        ticks = ticks == 0 ? 1000000 : 5;
        return (ticks * 50 + 2) / 3;
    });
    make_effect(RECT{0, 0, 10, 10});
    WindowFocus focus(system);
    eval_text("(send s loop-effect e 1 60)");
    EXPECT_EQ(drawn, (std::vector<int16_t>{1, 256}));
}

TEST_F(EffectsEngine, OnlyALiveEffectIsTaken) {
    Value e = make_effect(RECT{0, 0, 10, 10});
    uint32_t address = cell_data_word(e);
    WindowFocus focus(system);
    eval_text("(send s finishing-effect e)");
    EXPECT_EQ(cell_data_word(e), 0u);
    for (const char* call : {"(send s action-effect e 5)", "(send s loop-effect e 1 0)", "(send s finishing-effect e)",
                             "(send s get-nb-step e)"}) {
        expect_error(2, e, [call] { eval_text(call); });
    }
    // Not the old address, nor another pointer.
    Value old = eval_text(("(set! old (number->pointer " + std::to_string(address) + "))").c_str());
    expect_error(2, old, [] { eval_text("(send s action-effect old 5)"); });
    Value block = eval_text("(set! b (new-ptr 40))");
    expect_error(2, block, [] { eval_text("(send s get-nb-step b)"); });
    expect_error(2, make_fixnum(3), [] { eval_text("(send s finishing-effect 3)"); });
    EXPECT_TRUE(drawn.empty());
}

TEST_F(EffectsEngine, WithoutADrawingOffscreenNothingIsCopiedAndTheEffectEnds) {
    fill_screen(GREEN);
    system->drawing_offscreen = nullptr;
    Value e = make_effect(RECT{0, 0, 100, 50});
    WindowFocus focus(system);
    eval_text("(send s loop-effect e 64 0)");
    eval_text("(send s copy-bits nil)");
    EXPECT_EQ(drawn.size(), 4u);
    EXPECT_EQ(cell_data_word(e), 0u);
    EXPECT_EQ(at(10, 10), GREEN);
}

TEST_F(EffectsEngine, CopyBitsCopiesTheBoundsInTheWindowsTransferMode) {
    fill_offscreen(system->bounds, WHITE);
    fill_offscreen(RECT{50, 30, 60, 40}, 0);
    make_offscreen_mask(offscreen);
    // The view is transparent: the offscreen's white leaves the screen.
    fill_screen(GREEN);
    {
        WindowFocus focus(view);
        eval_text("(send v copy-bits nil)");
    }
    EXPECT_EQ(at(55, 35), BLACK);
    EXPECT_EQ(at(45, 25), GREEN);
    // The system window copies: a rect of it, white included.
    {
        WindowFocus focus(system);
        eval_text("(send s copy-bits '(0 0 10 10))");
    }
    EXPECT_EQ(at(5, 5), WHITE);
    EXPECT_EQ(at(15, 5), GREEN);
    // From another view's chain, stretched and unmapped.
    fill_screen(GREEN);
    {
        WindowFocus focus(system);
        eval_text("(send s copy-bits-from v '(50 30 60 40) '(0 0 20 20))");
    }
    EXPECT_EQ(at(19, 19), BLACK);
    EXPECT_EQ(at(20, 20), GREEN);
}
