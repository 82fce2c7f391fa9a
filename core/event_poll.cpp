#include "core/event_poll.h"

namespace tolvar {

int32_t events_off_depth = 0;
uint32_t last_poll_tick = 0;

void poll_now() {
    last_poll_tick = seam::tick_ms();
    seam::process_all_events();
}

}  // namespace tolvar
