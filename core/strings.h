// Making strings. A string's body is its characters and a zero byte; no
// length is stored, and lengths are unsigned 16-bit. Strings are built at the
// heap top: ensure_string_space, write the text there, make_string_from_zone.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "core/value.h"

namespace tolvar {

constexpr uint32_t MAX_STRING_LENGTH = 65534;  // length and terminator within 16 bits
constexpr uint32_t MAX_MADE_STRING = 32000;    // make-string, text->string, string-set!

extern Value shared_empty_string;

inline const char* string_chars(Value s) { return reinterpret_cast<const char*>(cell_data_bytes(s)); }
inline char* string_body(Value s) { return reinterpret_cast<char*>(cell_data_bytes(s)); }
uint32_t string_length(Value s);
// The length of a zero-terminated text, found a word at a time (the C
// library's strlen may read a byte at a time).
uint32_t text_length(const char* text);

// Room for n + 1 bytes at the heap top; may collect and move every body.
// More than MAX_STRING_LENGTH raises error 2 with n.
void ensure_string_space(uint32_t n);
// Commits the zero-terminated text as a new string; a text not already at
// the heap top is copied there first. A text inside another body may be
// passed only after room was made for it.
Value make_string_from_zone(const char* text);
// The text written at the heap top, committed.
inline Value commit_string_at_top() { return make_string_from_zone(reinterpret_cast<const char*>(heap_top)); }
// The n characters and zero byte written at the heap top after room was made
// for them, committed without measuring them again.
inline Value commit_string_at_top(uint32_t n) { return alloc_indirect(n + 1, T_STRING, H_STRING); }
inline char* heap_top_text() { return reinterpret_cast<char*>(heap_top); }
// New strings from native texts (which must not lie in the heap).
Value make_string_from_c(const char* text);
Value make_string_from_bytes(const char* text, uint32_t length);
// Formats into a 256-byte buffer; callers keep the result shorter.
Value make_string_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Counted strings (a length byte, then the characters), converted in
// place; both answer the same address.
char* c2pstr(char* text);  // at most 255 characters
char* p2cstr(char* text);
uint8_t* pstr_copy(const uint8_t* source, uint8_t* destination);

}  // namespace tolvar
