// Printing into a string: the output channel collects characters in a stack
// buffer of 1,024, appended to the text accumulated in the output state.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

struct StringOutputBuffer {
    uint16_t count = 0;
    char chars[1025];
};

int32_t put_char_to_string_buffer(uint8_t c, uint32_t buffer);
// Ends the collection: the buffered piece appended to the output state.
Value flush_string_chunk(StringOutputBuffer& buffer);

// The printed (human) form of a value as a string.
Value printed_value_to_string(Value v);

// The concatenation of two strings as a new string.
Value concatenate_strings(Value a, Value b);

}  // namespace tolvar
