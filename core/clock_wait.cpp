#include "core/clock_wait.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include "core/seams.h"

namespace tolvar {

namespace {

constexpr uint32_t TIMER_PERIOD_MS = 1;
// More than one step of the count (15.6 ms on Windows, 16 or 17 under
// Wine): while the count lags the time by up to a step, a sleep this much
// shorter than what the count says remains still ends before the target.
constexpr uint32_t COUNT_STEP_MARGIN_MS = 20;

}  // namespace

FineTimer::FineTimer() : raised_(timeBeginPeriod(TIMER_PERIOD_MS) == TIMERR_NOERROR) {}

FineTimer::~FineTimer() {
    if (raised_) timeEndPeriod(TIMER_PERIOD_MS);
}

uint32_t sleep_allowance(uint32_t ms_left) {
    if (ms_left > COUNT_STEP_MARGIN_MS + TIMER_PERIOD_MS) return ms_left - COUNT_STEP_MARGIN_MS;
    if (ms_left > TIMER_PERIOD_MS) return TIMER_PERIOD_MS;
    return 0;
}

void pause_toward(uint32_t ms_left) {
    if (uint32_t ms = sleep_allowance(ms_left)) Sleep(ms);
}

void wait_milliseconds(uint32_t start, uint32_t span) {
    FineTimer fine;
    for (;;) {
        uint32_t elapsed = seam::tick_ms() - start;
        if (elapsed >= span) return;
        pause_toward(span - elapsed);
    }
}

}  // namespace tolvar
