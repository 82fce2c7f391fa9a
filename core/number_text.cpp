#include "core/number_text.h"

#include <cstdio>
#include <cstring>

#include "core/reals.h"

namespace tolvar {

char decimal_mark = '.';

Value text_to_integer(const char* text) {
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    if (*p == 0) return nil;
    uint64_t n = 0;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + static_cast<uint32_t>(*p - '0');
        if (n > 4294967295ull) return nil;
        digits = true;
        ++p;
    }
    while (*p == ' ') ++p;
    if (*p != 0 || !digits) return nil;
    if (!negative) return ulong_to_value(static_cast<uint32_t>(n));
    if (n > 2147483648ull) return nil;
    return long_to_value(static_cast<int32_t>(-static_cast<int64_t>(n)));
}

Value text_to_number(const char* text) {
    Value integer = text_to_integer(text);
    if (integer != nil) return integer;
    const char* p = text;
    while (*p == ' ') ++p;
    // The number is read from a work buffer of 255 characters; a longer
    // number is not read in part.
    char work[256];
    size_t n = std::strlen(p);
    while (n > 0 && p[n - 1] == ' ') --n;
    if (n > 255) return nil;
    std::memcpy(work, p, n);
    work[n] = 0;
    char* q = work;
    if (*q == '-') ++q;
    if (*q == 0) return nil;
    bool digits = false;
    while (*q >= '0' && *q <= '9') ++q, digits = true;
    if (*q == decimal_mark) {
        *q++ = '.';
        while (*q >= '0' && *q <= '9') ++q, digits = true;
    }
    if (!digits) return nil;
    if (*q == 'e' || *q == 'E') {
        ++q;
        if (*q == '+' || *q == '-') ++q;
        if (!(*q >= '0' && *q <= '9')) return nil;
        while (*q >= '0' && *q <= '9') ++q;
    }
    while (*q == ' ') ++q;
    if (*q != 0) return nil;
    double d;
    if (std::sscanf(work, "%lf", &d) != 1) return nil;
    return make_float(d);
}

size_t integer_to_text(int32_t n, char* out) {
    if (n == INT32_MIN) {
        std::memcpy(out, "-2147483648", 12);
        return 11;
    }
    return static_cast<size_t>(std::snprintf(out, 16, "%ld", static_cast<long>(n)));
}

size_t unsigned_to_text(uint32_t n, char* out) {
    return static_cast<size_t>(std::snprintf(out, 16, "%lu", static_cast<unsigned long>(n)));
}

size_t real_to_text(double d, char* out) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%-27.15g", d);
    char* blank = std::strchr(buffer, ' ');
    if (blank) *blank = 0;
    bool has_point = false;
    for (char* c = buffer; *c; ++c) {
        if (*c == '.') {
            *c = decimal_mark;
            has_point = true;
        } else if (*c == 'e' || *c == 'E') {
            has_point = true;
        }
    }
    size_t n = std::strlen(buffer);
    if (!has_point && n < 29) {
        buffer[n++] = decimal_mark;
        buffer[n++] = '0';
        buffer[n] = 0;
    }
    if (n > 30) n = 30;
    std::memcpy(out, buffer, n);
    out[n] = 0;
    return n;
}

}  // namespace tolvar
