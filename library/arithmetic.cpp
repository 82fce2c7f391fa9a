// + * - /, the integer divisions, the bit operations, interpolate and
// progressive-growth.
#include <climits>
#include <cmath>

#include "core/registration.h"
#include "library/number_arguments.h"
#include "library/numbers.h"

namespace tolvar {

// The sum by the rules of +: 32-bit words wrapping around; unsigned from the
// first unsigned-long on; doubles from the first real on.
static Number sum_of(const Value* args) {
    uint32_t sum = 0;
    bool is_unsigned = false;
    for (; *args != end_marker; ++args) {
        Value v = *args;
        switch (tag_of(v)) {
        case T_INTEGER: sum += static_cast<uint32_t>(fixnum_payload(v)); break;
        case T_LONG: sum += cell_data_word(v); break;
        case T_ULONG:
            sum += cell_data_word(v);
            is_unsigned = true;
            break;
        case T_REAL: {
            double d = is_unsigned ? static_cast<double>(sum) : static_cast<double>(static_cast<int32_t>(sum));
            for (; *args != end_marker; ++args) d += number_to_double(*args);
            return Number::of_real(d);
        }
        default: raise_error(ERR_TYPE, v);
        }
    }
    return is_unsigned ? Number::of_unsigned(sum) : Number::of_signed(static_cast<int32_t>(sum));
}

// The product by the rules of *: there is no unsigned step, so an
// unsigned-long before any real is refused.
static Number product_of(const Value* args) {
    uint32_t product = 1;
    for (; *args != end_marker; ++args) {
        Value v = *args;
        if (is_integer_or_long(v)) {
            product *= static_cast<uint32_t>(value_to_long(v));
            continue;
        }
        if (tag_of(v) != T_REAL) raise_error(ERR_TYPE, v);
        double d = static_cast<int32_t>(product);
        for (; *args != end_marker; ++args) d *= number_to_double(*args);
        return Number::of_real(d);
    }
    return Number::of_signed(static_cast<int32_t>(product));
}

// Two integers, the most frequent case, need neither the walk nor a box
// unless the result leaves the integer range. (An integer is never the end
// marker, so each test may read the next word.)
static inline bool two_integers(const Value* args) {
    return is_fixnum(args[0]) && is_fixnum(args[1]) && args[2] == end_marker;
}
static inline Value integer_result(int32_t n) { return fits_fixnum(n) ? make_fixnum(n) : long_to_value(n); }

static Value plus_integers(Value a, Value b) { return integer_result(fixnum_payload(a) + fixnum_payload(b)); }
static Value minus_integers(Value a, Value b) { return integer_result(fixnum_payload(a) - fixnum_payload(b)); }

static Value p_plus(Value* args) {
    if (two_integers(args)) return plus_integers(args[0], args[1]);
    return number_value(sum_of(args));
}
static Value p_times(Value* args) { return number_value(product_of(args)); }

static Value p_minus(Value* args) {
    if (args[0] == end_marker) raise_error(ERR_TYPE, nil);
    if (two_integers(args)) return minus_integers(args[0], args[1]);
    Number a = read_number(args[0]);
    if (args[1] == end_marker) {
        if (a.kind == Number::SIGNED) return long_to_value(static_cast<int32_t>(0u - a.bits));
        return make_float(-a.as_double());
    }
    Number b = sum_of(args + 1);
    if (a.kind == Number::REAL || b.kind == Number::REAL || (a.kind != Number::UNSIGNED && b.kind == Number::UNSIGNED)) {
        return make_float(a.as_double() - b.as_double());
    }
    uint32_t difference = a.bits - b.bits;
    if (a.kind == Number::UNSIGNED && b.kind == Number::SIGNED) return ulong_to_value(difference);
    return long_to_value(static_cast<int32_t>(difference));
}

static Value p_divide(Value* args) {
    if (args[0] == end_marker) raise_error(ERR_TYPE, nil);
    double a = number_to_double(args[0]);
    if (args[1] == end_marker) return make_float(1.0 / a);
    return make_float(a / product_of(args + 1).as_double());
}

static Value p_abs(Value x) {
    if (is_integer_or_long(x)) {
        int32_t n = value_to_long(x);
        return n < 0 && n != INT32_MIN ? long_to_value(-n) : x;
    }
    return make_float(std::fabs(number_to_double(x)));
}

static Value p_relate(Value a, Value b) {
    int32_t x = value_to_long(a), y = value_to_long(b);
    return make_fixnum(x < y ? -1 : x > y ? 1 : 0);
}

// The divisor of an integer division; -1 is answered apart by the callers,
// since -2,147,483,648 / -1 has no 32-bit quotient.
static int32_t integer_divisor(Value b) {
    int32_t y = value_to_long(b);
    if (y == 0) raise_error(ERR_DIVISION_BY_ZERO, nil);
    return y;
}

static Value p_quotient(Value a, Value b) {
    int32_t x = value_to_long(a);
    int32_t y = integer_divisor(b);
    if (y == -1) return x == INT32_MIN ? ulong_to_value(2147483648u) : long_to_value(-x);
    return long_to_value(x / y);
}

// The remainder moved into the divisor's sign (r < 0 < d or d < 0 < r).
template <typename N> static N toward_divisor(N r, N d) { return (r < 0 && d > 0) || (d < 0 && r > 0) ? r + d : r; }

static Value p_modulo(Value a, Value b) {
    if (is_integer_or_long(a) && is_integer_or_long(b)) {
        int32_t x = value_to_long(a);
        int32_t y = integer_divisor(b);
        if (y == -1) return make_fixnum(0);
        return long_to_value(toward_divisor(x % y, y));
    }
    double x = number_to_double(a), y = number_to_double(b);
    if (y == 0.0) raise_error(ERR_DIVISION_BY_ZERO, nil);
    return make_float(toward_divisor(std::fmod(x, y), y));
}

static Value p_remainder(Value a, Value b) {
    if (is_integer_or_long(a) && is_integer_or_long(b)) {
        int32_t x = value_to_long(a);
        int32_t y = integer_divisor(b);
        if (y == -1) return make_fixnum(0);
        return long_to_value(x % y);
    }
    return make_float(std::fmod(number_to_double(a), number_to_double(b)));
}

static Value p_even(Value n) { return truth(value_to_long(n) % 2 == 0); }
static Value p_odd(Value n) { return truth(value_to_long(n) % 2 != 0); }

// Bit numbers are the low 16 bits of their word, taken modulo 32.
static uint32_t bit_mask(Value n) { return 1u << (n & 31); }
static uint32_t word_of(Value x) { return static_cast<uint32_t>(value_to_long(x)); }
static Value signed_value(uint32_t bits) { return long_to_value(static_cast<int32_t>(bits)); }

static Value p_bit_test(Value x, Value n) { return truth((word_of(x) & bit_mask(n)) != 0); }
static Value p_bit_set(Value x, Value n) { return signed_value(word_of(x) | bit_mask(n)); }
static Value p_bit_clear(Value x, Value n) { return signed_value(word_of(x) & ~bit_mask(n)); }
static Value p_bit_and(Value a, Value b) { return signed_value(word_of(a) & word_of(b)); }
static Value p_bit_or(Value a, Value b) { return signed_value(word_of(a) | word_of(b)); }
static Value p_bit_xor(Value a, Value b) { return signed_value(word_of(a) ^ word_of(b)); }
static Value p_bit_not(Value x) { return signed_value(~word_of(x)); }

static Value p_interpolate(Value a, Value b, Value t, Value integer) {
    double from = number_to_double(a);
    double v = (number_to_double(b) - from) * number_to_double(t) + from;
    if (is_true_value(integer)) return double_to_integer(std::floor(v + 0.5));
    return make_float(v);
}

int32_t progressive_growth_step(int32_t n) {
    if (n == 0) return 1;
    int32_t half = static_cast<int32_t>(std::ceil(n / 2.0));
    return static_cast<int32_t>(static_cast<uint32_t>(n) + static_cast<uint32_t>(half));
}

static Value p_progressive_growth(Value n) { return long_to_value(progressive_growth_step(value_to_long(n))); }

void register_arithmetic() {
    register_subr_rest0("+", p_plus);
    register_subr_rest0("*", p_times);
    register_subr_rest0("-", p_minus);
    set_integer_pair_entry(reinterpret_cast<NativeFunction>(p_plus), plus_integers);
    set_integer_pair_entry(reinterpret_cast<NativeFunction>(p_minus), minus_integers);
    register_subr_rest0("/", p_divide);
    register_subr1("abs", p_abs);
    register_subr2("relate", p_relate);
    register_subr2("quotient", p_quotient);
    register_subr2("modulo", p_modulo);
    register_subr2("remainder", p_remainder);
    register_subr1("even?", p_even);
    register_subr1("odd?", p_odd);
    register_subr2("bit-test", p_bit_test);
    register_subr2("bit-set", p_bit_set);
    register_subr2("bit-clear", p_bit_clear);
    register_subr2("bit-and", p_bit_and);
    register_subr2("bit-or", p_bit_or);
    register_subr2("bit-xor", p_bit_xor);
    register_subr1("bit-not", p_bit_not);
    register_subr4("interpolate", p_interpolate);
    register_subr1("progressive-growth", p_progressive_growth);
}

}  // namespace tolvar
