// Numbers to text and text to numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/value.h"

namespace tolvar {

// The decimal mark: written for "." in the text of reals, recognised for
// "." when text is read as a real.
extern char decimal_mark;

// A number value for the text, or nil when the text is not one.
Value text_to_integer(const char* text);
Value text_to_number(const char* text);

// Texts of numbers into a caller's buffer (at least 32 bytes); answer the
// length written.
size_t integer_to_text(int32_t n, char* out);
size_t unsigned_to_text(uint32_t n, char* out);
size_t real_to_text(double d, char* out);

}  // namespace tolvar
