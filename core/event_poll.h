// The events-off depth and the 100 ms poll that keeps windows alive while
// language code runs.
#pragma once

#include <cstdint>

#include "core/seams.h"

namespace tolvar {

// The poll runs only while this is 0 or below.
extern int32_t events_off_depth;
extern uint32_t last_poll_tick;

void poll_now();

// One tick reading; wrap-safe (unsigned difference): exactly 100 ms later
// does not poll.
inline void event_poll() {
    if (seam::tick_ms() - last_poll_tick > 100 && events_off_depth <= 0) poll_now();
}

// Raises the events-off depth for the length of a scope.
class EventsOff {
public:
    EventsOff() { ++events_off_depth; }
    ~EventsOff() { --events_off_depth; }
    EventsOff(const EventsOff&) = delete;
    EventsOff& operator=(const EventsOff&) = delete;
};

}  // namespace tolvar
