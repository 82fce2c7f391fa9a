// Conversions between values and native numbers, codes and counted strings.
#include "core/value.h"

#include <cmath>
#include <cstring>

#include "core/errors.h"
#include "core/memory.h"
#include "core/strings.h"

namespace tolvar {

static const char* const pointer_kind_names[PK_COUNT] = {
    "pointer", "memory pointer", "handle", "resource", "cpp object", "frame pointer",
    "file", "text", "port", "offscreen", "picture", "region", "database", "record",
    "process", "drag-info",
};

const char* pointer_kind_name(uint32_t kind) { return kind < PK_COUNT ? pointer_kind_names[kind] : "pointer"; }

Value make_plain_pointer(void* address) { return make_pointer_value(address, PK_POINTER); }

Value make_pointer_value(void* address, uint32_t kind) {
    return make_box(T_POINTER, POINTER_HEADER | kind, reinterpret_cast<uint32_t>(address));
}

int32_t value_to_long(Value v) {
    switch (tag_of(v)) {
    case T_INTEGER: return fixnum_payload(v);
    case T_LONG: return cell_data_int(v);
    default: raise_error(ERR_TYPE, v);
    }
}

uint32_t value_to_ulong(Value v) {
    int32_t n;
    switch (tag_of(v)) {
    case T_ULONG: return cell_data_word(v);
    case T_INTEGER: n = fixnum_payload(v); break;
    case T_LONG: n = cell_data_int(v); break;
    default: raise_error(ERR_TYPE, v);
    }
    if (n < 0) raise_error(ERR_TYPE, v);
    return static_cast<uint32_t>(n);
}

Value long_to_value(int32_t n) {
    if (fits_fixnum(n)) return make_fixnum(n);
    return make_box(T_LONG, RAW_WORD_HEADER, static_cast<uint32_t>(n));
}

Value ulong_to_value(uint32_t n) {
    if (n < 8388607u) return make_fixnum(static_cast<int32_t>(n));
    if (n < 2147483647u) return make_box(T_LONG, RAW_WORD_HEADER, n);
    return make_box(T_ULONG, RAW_WORD_HEADER, n);
}

Value double_to_integer(double d) {
    // Truncated toward zero to 64 bits; the low 32 bits are boxed.
    int64_t wide;
    if (std::isnan(d)) wide = 0;
    else if (d >= 9.2e18) wide = INT64_MAX;
    else if (d <= -9.2e18) wide = INT64_MIN;
    else wide = static_cast<int64_t>(d);
    return long_to_value(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide))));
}

uint16_t value_to_ushort(Value v) {
    int32_t n = fixnum_payload(v);
    if (n < 0 || n > 65535) raise_error(ERR_TYPE, v);
    return static_cast<uint16_t>(n);
}

uint32_t value_to_ostype(Value string) {
    // A string shorter than four characters is padded with zero bytes; no
    // byte past its terminator is read.
    uint8_t code[4] = {0, 0, 0, 0};
    const uint8_t* chars = cell_data_bytes(string);
    for (int i = 0; i < 4 && chars[i] != 0; ++i) code[i] = chars[i];
    uint32_t n;
    std::memcpy(&n, code, 4);
    return n;
}

uint32_t ostype_argument(Value string) {
    if (!is_string(string)) raise_error(ERR_TYPE, string);
    return value_to_ostype(string);
}

Value ostype_to_value(uint32_t code) {
    char text[5];
    std::memcpy(text, &code, 4);
    text[4] = 0;
    return make_string_from_c(text);
}

static uint8_t string_buffer[256];
static uint8_t c_string_buffer[256];

static uint8_t* copy_counted(uint8_t* buffer, const uint8_t* chars) {
    uint32_t n = 0;
    while (n < 255 && chars[n] != 0) {
        buffer[1 + n] = chars[n];
        ++n;
    }
    buffer[0] = static_cast<uint8_t>(n);
    return buffer;
}

uint8_t* string_to_pascal(Value string) { return copy_counted(string_buffer, cell_data_bytes(string)); }

uint8_t* c_string_to_pascal(const char* text) {
    return copy_counted(c_string_buffer, reinterpret_cast<const uint8_t*>(text));
}

int32_t sum_integer_arguments(const Value* args) {
    uint32_t sum = 0;
    for (; *args != end_marker; ++args) sum += static_cast<uint32_t>(value_to_long(*args));
    return static_cast<int32_t>(sum);
}

uint8_t* pointer_plus_offsets(const Value* args) {
    if (*args == end_marker || tag_of(*args) != T_POINTER) raise_error(ERR_TYPE, *args == end_marker ? nil : *args);
    uint8_t* address = cell_data_bytes(*args);
    return address + sum_integer_arguments(args + 1);
}

}  // namespace tolvar
