// Waits on the millisecond count that process nothing, the message pump
// included, and spare the processor.
//
// The count (seam::tick_ms) moves in steps of the system's clock interval
// (about 16 ms), and a sleep ends up to one timer period after the time it
// asked for. So a wait sleeps in one piece while more than a step and a
// period remain, then in slices of one period, and reads the count through
// its last period: it never ends before the count reaches its target, and
// ends within about a period after.
#pragma once

#include <cstdint>

namespace tolvar {

// Holds the system's timer resolution at 1 ms while it lives, so that a
// sleep ends within a millisecond of its time (timeBeginPeriod and
// timeEndPeriod, paired).
class FineTimer {
public:
    FineTimer();
    ~FineTimer();
    FineTimer(const FineTimer&) = delete;
    FineTimer& operator=(const FineTimer&) = delete;

private:
    bool raised_;
};

// How long a wait with ms_left milliseconds to go may sleep now: 0 in its
// last period, where it reads the count instead.
uint32_t sleep_allowance(uint32_t ms_left);

// Sleeps what sleep_allowance grants; the caller reads the count again.
void pause_toward(uint32_t ms_left);

// Waits until the count is span past start, in unsigned 32-bit arithmetic
// (across the wrap of the count), at a fine timer resolution.
void wait_milliseconds(uint32_t start, uint32_t span);

}  // namespace tolvar
