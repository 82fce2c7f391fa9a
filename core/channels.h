// The current input and output channels: three global words each. Every
// character read goes through input_char and every character written
// through output_char.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

// Answers the next character code (0..255), or 0xFFFF at the end.
using InputFunction = uint32_t (*)(uint32_t state);
// The result is ignored.
using OutputFunction = int32_t (*)(uint8_t character, uint32_t target);

constexpr uint32_t END_OF_INPUT = 0xFFFF;

extern uint32_t input_state;
extern Value input_object;
extern InputFunction input_function;

extern uint32_t output_target;
extern Value output_state;
extern OutputFunction output_function;

// The channels as memory set-up leaves them: input reads the listener's
// input block (empty), output discards every character.
void reset_channels();

}  // namespace tolvar
