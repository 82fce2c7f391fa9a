// Number arguments read once into their kind, for the arithmetic and the
// comparisons; and the registrations of the number module's files.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "core/reals.h"

namespace tolvar {

struct Number {
    enum Kind : uint8_t { SIGNED, UNSIGNED, REAL };
    Kind kind;
    uint32_t bits;  // SIGNED and UNSIGNED: the 32-bit number
    double real;    // REAL

    double as_double() const {
        switch (kind) {
        case SIGNED: return static_cast<int32_t>(bits);
        case UNSIGNED: return bits;
        default: return real;
        }
    }
    int32_t as_signed() const { return static_cast<int32_t>(bits); }

    static Number of_signed(int32_t n) { return {SIGNED, static_cast<uint32_t>(n), 0.0}; }
    static Number of_real(double d) { return {REAL, 0, d}; }
    // An unsigned result takes the kind its boxing gives it: below
    // 2,147,483,647 it is an integer or a long.
    static Number of_unsigned(uint32_t n) { return {n < 2147483647u ? SIGNED : UNSIGNED, n, 0.0}; }
};

// Error 2 with the value for anything but an integer, long, unsigned-long
// or real.
inline Number read_number(Value v) {
    switch (tag_of(v)) {
    case T_INTEGER: return Number::of_signed(fixnum_payload(v));
    case T_LONG: return Number::of_signed(cell_data_int(v));
    case T_ULONG: return {Number::UNSIGNED, cell_data_word(v), 0.0};
    case T_REAL: return Number::of_real(real_value(v));
    default: raise_error(ERR_TYPE, v);
    }
}

inline Value number_value(const Number& n) {
    switch (n.kind) {
    case Number::SIGNED: return long_to_value(n.as_signed());
    case Number::UNSIGNED: return ulong_to_value(n.bits);
    default: return make_float(n.real);
    }
}

inline bool is_integer_or_long(Value v) { return tag_of(v) == T_INTEGER || tag_of(v) == T_LONG; }

// Registrations, called by numbers_module_init in the module's order.
void register_number_tests();       // predicates, comparisons, max, min
void register_arithmetic();         // + * - /, integer and bit operations
void register_rounding_and_maths();
void register_random();

}  // namespace tolvar
