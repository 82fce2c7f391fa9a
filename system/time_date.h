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
// Busy-waits n ticks; no message is dispatched meanwhile.
void wait_ticks(int32_t n);

bool is_leap_year(int16_t year);

}  // namespace tolvar
