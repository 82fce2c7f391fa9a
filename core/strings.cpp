#include "core/strings.h"

#include <cstring>

#include <emmintrin.h>

#include "core/errors.h"
#include "core/format_arguments.h"

namespace tolvar {

Value shared_empty_string = nil;

uint32_t string_length(Value s) { return text_length(string_chars(s)) & 0xFFFF; }

// The first zero byte at or after p, which is 16-byte aligned. Reads are
// aligned and never span two pages, so nothing is read from a page the
// text does not reach.
__attribute__((target("sse2"))) static const char* zero_byte_sse2(const char* p) {
    const __m128i zero = _mm_setzero_si128();
    for (;; p += 16) {
        __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        if (int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))) return p + __builtin_ctz(found);
    }
}

// Without SSE2, two words at a time: a word w holds a zero byte exactly
// when (w - 0x01010101) & ~w & 0x80808080 is not zero.
static const char* zero_byte_words(const char* p) {
    using Word = uint32_t __attribute__((may_alias));
    for (;; p += 8) {
        Word a = reinterpret_cast<const Word*>(p)[0];
        Word b = reinterpret_cast<const Word*>(p)[1];
        if ((((a - 0x01010101u) & ~a) | ((b - 0x01010101u) & ~b)) & 0x80808080u) break;
    }
    while (*p) ++p;
    return p;
}

static const bool has_sse2 = (__builtin_cpu_init(), __builtin_cpu_supports("sse2"));

uint32_t text_length(const char* text) {
    const char* p = text;
    for (; reinterpret_cast<uintptr_t>(p) & 15; ++p) {
        if (*p == 0) return static_cast<uint32_t>(p - text);
    }
    p = has_sse2 ? zero_byte_sse2(p) : zero_byte_words(p);
    return static_cast<uint32_t>(p - text);
}

void ensure_string_space(uint32_t n) {
    if (n > MAX_STRING_LENGTH) raise_error(ERR_TYPE, long_to_value(static_cast<int32_t>(n)));
    ensure_heap_space(n + 1);
}

Value make_string_from_zone(const char* text) {
    uint32_t length = text_length(text);
    if (length > MAX_STRING_LENGTH) raise_error(ERR_TYPE, long_to_value(static_cast<int32_t>(length)));
    if (reinterpret_cast<const uint8_t*>(text) != heap_top) {
        ensure_string_space(length);
        std::memmove(heap_top, text, length + 1);
    }
    return commit_string_at_top(length);
}

Value make_string_from_c(const char* text) {
    return make_string_from_bytes(text, static_cast<uint32_t>(std::strlen(text)));
}

Value make_string_from_bytes(const char* text, uint32_t length) {
    ensure_string_space(length);
    std::memcpy(heap_top, text, length);
    heap_top[length] = 0;
    return commit_string_at_top(length);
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
