// Reading and writing characters through the current channels.
#pragma once

#include <cstdint>

#include "core/channels.h"
#include "core/event_poll.h"

namespace tolvar {

// Polls the event pump every 100 ms, then writes through the channel.
inline void output_char(uint8_t c) {
    event_poll();
    output_function(c, output_target);
}

uint32_t input_char();

// Sends what waits in the listener's output line to the output stream.
void flush_output_buffer();

}  // namespace tolvar
