// wait-key against the thread's own message queue: a keyboard message
// posted by the test is taken, other messages stay, the time-out is
// measured across the wrap of the millisecond count, and a wait with other
// messages queued sleeps rather than spinning.
#include <windows.h>

#include "core/seams.h"
#include "tests/support/forms.h"
#include "tests/support/processor_time.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

class WaitKey : public BootedTest {
protected:
    void TearDown() override {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        BootedTest::TearDown();
    }
    static void post(UINT message, WPARAM w) { ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), message, w, 0)); }
    static bool queued(UINT message) {
        MSG msg;
        return PeekMessageA(&msg, nullptr, message, message, PM_REMOVE) != 0;
    }
};

TEST_F(WaitKey, TakesAKeyAndLeavesTheRest) {
    post(WM_USER + 5, 0);
    post(WM_CHAR, 'q');
    Value answer = eval_text("(wait-key 5000)");
    ASSERT_TRUE(is_pair(answer));
    EXPECT_EQ(cdr(answer), make_fixnum('q'));
    ASSERT_TRUE(is_fixnum(car(answer)));
    EXPECT_GE(fixnum_payload(car(answer)), 0);
    EXPECT_LT(fixnum_payload(car(answer)), 5000);
    EXPECT_FALSE(queued(WM_CHAR));
    EXPECT_TRUE(queued(WM_USER + 5));
}

TEST_F(WaitKey, NoTimeLeavesTheKeyQueued) {
    post(WM_KEYDOWN, 'A');
    for (const char* form : {"(wait-key 0)", "(wait-key -1)"}) {
        Value answer = eval_text(form);
        ASSERT_TRUE(is_pair(answer)) << form;
        EXPECT_EQ(cdr(answer), nil) << form;
    }
    EXPECT_TRUE(queued(WM_KEYDOWN));
}

static uint32_t fake_now;
static uint32_t fake_clock() { return fake_now += 7; }

TEST_F(WaitKey, TimeOutAcrossTheWrap) {
    fake_now = 0xFFFFFFF0u;
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, fake_clock);
    Value answer = eval_text("(wait-key 50)");
    ASSERT_TRUE(is_pair(answer));
    EXPECT_EQ(car(answer), make_fixnum(50));
    // The wait ended once the count had passed the deadline, not before.
    EXPECT_GE(fake_now - 0xFFFFFFF0u, 50u);
    EXPECT_LT(fake_now - 0xFFFFFFF0u, 80u);
}

TEST_F(WaitKey, AWaitBesideOtherMessagesSparesTheProcessor) {
    post(WM_USER + 5, 0);
    uint32_t start = GetTickCount();
    double processor = processor_seconds();
    Value answer = eval_text("(wait-key 500)");
    // A spin would use the whole wait.
    EXPECT_LT(processor_seconds() - processor, (GetTickCount() - start) / 1000.0 / 3);
    EXPECT_GE(GetTickCount() - start, 500u);
    ASSERT_TRUE(is_pair(answer));
    EXPECT_EQ(car(answer), make_fixnum(500));
    EXPECT_TRUE(queued(WM_USER + 5));
}
