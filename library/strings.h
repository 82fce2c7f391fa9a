// Making strings. A string's body is its characters and a zero byte; no
// length is stored, and lengths are unsigned 16-bit. Strings are built at the
// heap top: ensure_string_space, write the text there, make_string_from_zone.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

constexpr uint32_t MAX_STRING_LENGTH = 65534;  // length and terminator within 16 bits
constexpr uint32_t MAX_MADE_STRING = 32000;    // make-string, text->string, string-set!

extern Value shared_empty_string;

inline const char* string_chars(Value s) { return reinterpret_cast<const char*>(cell_data_bytes(s)); }
uint32_t string_length(Value s);

// Room for n + 1 bytes at the heap top; may collect and move every body.
void ensure_string_space(uint32_t n);
// Commits the zero-terminated text as a new string; a text not already at
// the heap top is copied there first.
Value make_string_from_zone(const char* text);
Value make_string_from_c(const char* text);
// A string of the first length bytes of text (which must not lie in the heap).
Value make_string_from_bytes(const char* text, uint32_t length);

}  // namespace tolvar
