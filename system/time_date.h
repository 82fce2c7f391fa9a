// Clocks and the calendar: ticks of 1/60 s, seconds since 1904, date lists.
#pragma once

#include <cstdint>

namespace tolvar {

// Seconds since 1904 = the calendar clock + this (18,000 less than the exact
// span; stored time stamps rely on it).
constexpr uint32_t MAC_EPOCH_OFFSET = 2082826800u;

// Ticks since the system started: milliseconds x 3 / 50, without loss.
uint32_t TickCount();
uint32_t get_tick_count();
uint32_t current_mac_seconds();
// Waits n ticks (none when n is negative); nothing is processed meanwhile,
// the message pump included, and the processor is spared (core/clock_wait.h).
void wait_ticks(int32_t n);
// Milliseconds from now until the tick count reaches tick (0 once it has),
// for waits on the tick count that sleep between their readings.
uint32_t ms_until_tick(uint32_t tick);

bool is_leap_year(int16_t year);

}  // namespace tolvar
