// sleep: the wait ends at or past its target in the millisecond count, also
// across the wrap of that count, processes no message, answers at once for
// a count of 0 or below, and sleeps rather than spinning.
#include <windows.h>

#include "core/seams.h"
#include "tests/support/forms.h"
#include "tests/support/processor_time.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// The real count moved so that the test begins one second before its wrap.
uint32_t shift = 0;
uint32_t shifted_clock() { return GetTickCount() + shift; }

uint32_t reads = 0;
uint32_t counted_clock() { return ++reads; }

}  // namespace

class SleepPrimitive : public BootedTest {
protected:
    void TearDown() override {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        BootedTest::TearDown();
    }
};

TEST_F(SleepPrimitive, EndsAtItsTargetAcrossTheWrapAndSparesTheProcessor) {
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, shifted_clock);
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 7, 0, 0));
    struct Case {
        int ticks;
        uint32_t target_ms;
    };
    // 120 ticks: two seconds, ending one second after the wrap.
    for (Case c : {Case{1, 16}, Case{7, 116}, Case{120, 2000}}) {
        SCOPED_TRACE(c.ticks);
        shift = 0xFFFFFFFFu - 999 - GetTickCount();
        uint32_t start = seam::tick_ms();
        double processor = processor_seconds();
        eval_text(("(sleep " + std::to_string(c.ticks) + ")").c_str());
        uint32_t waited = seam::tick_ms() - start;
        EXPECT_GE(waited, c.target_ms);
        // Only a wait gone wrong overshoots by a second: a loaded machine
        // may wake the thread a few hundred milliseconds late.
        EXPECT_LT(waited, c.target_ms + 1000);
        if (c.ticks == 120) {
            EXPECT_LT(processor_seconds() - processor, 0.1);
        }
    }
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 7, WM_USER + 7, PM_REMOVE));
}

TEST_F(SleepPrimitive, NoTicksAnswerAtOnce) {
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, counted_clock);
    for (const char* form : {"(sleep 0)", "(sleep -5)", "(sleep -2000000000)"}) {
        reads = 0;
        EXPECT_EQ(eval_text(form), no_value) << form;
        EXPECT_LE(reads, 2u) << form;
    }
}
