#include "core/strings.h"

#include <cstring>

#include "core/errors.h"
#include "core/format_arguments.h"

namespace tolvar {

Value shared_empty_string = nil;

uint32_t string_length(Value s) { return static_cast<uint32_t>(std::strlen(string_chars(s))) & 0xFFFF; }

void ensure_string_space(uint32_t n) {
    if (n > MAX_STRING_LENGTH) raise_error(ERR_TYPE, long_to_value(static_cast<int32_t>(n)));
    ensure_heap_space(n + 1);
}

Value make_string_from_zone(const char* text) {
    size_t length = std::strlen(text);
    if (length > MAX_STRING_LENGTH) raise_error(ERR_TYPE, long_to_value(static_cast<int32_t>(length)));
    if (reinterpret_cast<const uint8_t*>(text) != heap_top) {
        ensure_string_space(static_cast<uint32_t>(length));
        std::memmove(heap_top, text, length + 1);
    }
    return alloc_indirect(static_cast<uint32_t>(length) + 1, T_STRING, H_STRING);
}

Value make_string_from_c(const char* text) {
    return make_string_from_bytes(text, static_cast<uint32_t>(std::strlen(text)));
}

Value make_string_from_bytes(const char* text, uint32_t length) {
    ensure_string_space(length);
    std::memcpy(heap_top, text, length);
    heap_top[length] = 0;
    return commit_string_at_top();
}

Value make_string_format(const char* format, ...) {
    char buffer[256];
    FORMAT_ARGUMENTS_INTO(buffer, format);
    return make_string_from_c(buffer);
}

char* c2pstr(char* text) {
    size_t n = std::strlen(text);
    std::memmove(text + 1, text, n);
    text[0] = static_cast<char>(n & 0xFF);
    return text;
}

char* p2cstr(char* text) {
    uint8_t n = static_cast<uint8_t>(text[0]);
    std::memmove(text, text + 1, n);
    text[n] = 0;
    return text;
}

uint8_t* pstr_copy(const uint8_t* source, uint8_t* destination) {
    std::memmove(destination, source, source[0] + 1u);
    return destination;
}

}  // namespace tolvar
