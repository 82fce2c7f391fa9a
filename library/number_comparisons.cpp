// The number predicates, the sign tests, the comparisons, max and min.
#include "core/registration.h"
#include "library/number_arguments.h"

namespace tolvar {

static bool is_number_of_the_tower(Value v) { return is_integer_or_long(v) || tag_of(v) == T_REAL; }

static Value p_number(Value v) { return truth(is_number_of_the_tower(v)); }
static Value p_integer(Value v) { return truth(is_integer_or_long(v)); }
static Value p_inexact(Value v) { return truth(!is_integer_or_long(v)); }
static Value p_rational(Value) { return nil; }

// An integer's payload against 0, anything else its double against 0.0.
static int sign_of(Value v) {
    if (is_fixnum(v)) {
        int32_t n = fixnum_payload(v);
        return n > 0 ? 1 : n < 0 ? -1 : 0;
    }
    double d = number_to_double(v);
    return d > 0.0 ? 1 : d < 0.0 ? -1 : 0;
}

static Value p_zero(Value v) { return truth(sign_of(v) == 0); }
static Value p_positive(Value v) { return truth(sign_of(v) > 0); }
static Value p_negative(Value v) { return truth(sign_of(v) < 0); }

enum Relation { GREATER, LESS, AT_MOST, AT_LEAST, EQUAL, NOT_EQUAL };

template <typename N> static bool holds(Relation r, N x, N y) {
    switch (r) {
    case GREATER: return x > y;
    case LESS: return x < y;
    case AT_MOST: return x <= y;
    case AT_LEAST: return x >= y;
    case EQUAL: return x == y;
    default: return x != y;
    }
}

// Two unsigned-longs compare as unsigned numbers, two integers or longs as
// signed ones, any other pair as doubles.
static bool pair_holds(Relation r, Value x, Value y) {
    if (tag_of(x) == T_ULONG && tag_of(y) == T_ULONG) return holds(r, cell_data_word(x), cell_data_word(y));
    if (is_integer_or_long(x) && is_integer_or_long(y)) return holds(r, value_to_long(x), value_to_long(y));
    return holds(r, number_to_double(x), number_to_double(y));
}

static const Value* last_of(const Value* args) {
    if (args[0] == end_marker) raise_error(ERR_NO_ARGUMENT, nil);
    while (args[1] != end_marker) ++args;
    return args;
}

// Every neighbouring pair, from the last pair to the first. Inline in each
// comparison, so that the relation is a constant there.
template <Relation r> static Value relate_integers(Value a, Value b) {
    return holds(r, fixnum_payload(a), fixnum_payload(b)) ? t_object : nil;
}

[[gnu::always_inline]] static inline Value compare(Relation r, const Value* args) {
    // Two integers, the most frequent case (an integer is never the end
    // marker, so each test may read the next word).
    if (is_fixnum(args[0]) && is_fixnum(args[1]) && args[2] == end_marker) {
        return holds(r, fixnum_payload(args[0]), fixnum_payload(args[1])) ? t_object : nil;
    }
    for (const Value* p = last_of(args); p > args; --p) {
        if (!pair_holds(r, p[-1], p[0])) return nil;
    }
    return t_object;
}

static Value p_greater(Value* args) { return compare(GREATER, args); }
static Value p_less(Value* args) { return compare(LESS, args); }
static Value p_at_most(Value* args) { return compare(AT_MOST, args); }
static Value p_at_least(Value* args) { return compare(AT_LEAST, args); }
static Value p_equal(Value* args) { return compare(EQUAL, args); }
static Value p_not_equal(Value* args) { return compare(NOT_EQUAL, args); }

// Before any real: does n lie strictly beyond the extreme so far? Every
// unsigned-long is above every integer and long.
static bool beyond(const Number& n, const Number& best, bool largest) {
    if (n.kind != best.kind) return (n.kind == Number::UNSIGNED) == largest;
    if (n.kind == Number::UNSIGNED) return largest ? n.bits > best.bits : n.bits < best.bits;
    return largest ? n.as_signed() > best.as_signed() : n.as_signed() < best.as_signed();
}

// The scan runs from the last argument to the first; on a tie the value
// found first stays.
static Value extreme(const Value* args, bool largest) {
    const Value* p = last_of(args);
    Number best = read_number(*p);
    bool any_real = best.kind == Number::REAL;
    double best_real = best.as_double();
    while (p-- > args) {
        Number n = read_number(*p);
        if (!any_real && n.kind != Number::REAL) {
            if (beyond(n, best, largest)) best = n;
            continue;
        }
        if (!any_real) {
            any_real = true;
            best_real = best.as_double();
        }
        double d = n.as_double();
        if (largest ? d > best_real : d < best_real) best_real = d;
    }
    return any_real ? make_float(best_real) : number_value(best);
}

static Value p_max(Value* args) { return extreme(args, true); }
static Value p_min(Value* args) { return extreme(args, false); }

void register_number_tests() {
    register_subr1("number?", p_number);
    register_subr1("complex?", p_number);
    register_subr1("real?", p_number);
    register_subr1("integer?", p_integer);
    register_subr1("exact?", p_integer);
    register_subr1("inexact?", p_inexact);
    register_subr1("rational?", p_rational);
    register_subr1("zero?", p_zero);
    register_subr1("positive?", p_positive);
    register_subr1("negative?", p_negative);
    register_subr_rest0(">", p_greater);
    register_subr_rest0("<", p_less);
    register_subr_rest0("<=", p_at_most);
    register_subr_rest0(">=", p_at_least);
    register_subr_rest0("=", p_equal);
    register_subr_rest0("/=", p_not_equal);
    set_integer_pair_entry(reinterpret_cast<NativeFunction>(p_greater), relate_integers<GREATER>);
    set_integer_pair_entry(reinterpret_cast<NativeFunction>(p_less), relate_integers<LESS>);
    set_integer_pair_entry(reinterpret_cast<NativeFunction>(p_at_most), relate_integers<AT_MOST>);
    set_integer_pair_entry(reinterpret_cast<NativeFunction>(p_at_least), relate_integers<AT_LEAST>);
    set_integer_pair_entry(reinterpret_cast<NativeFunction>(p_equal), relate_integers<EQUAL>);
    set_integer_pair_entry(reinterpret_cast<NativeFunction>(p_not_equal), relate_integers<NOT_EQUAL>);
    register_subr_rest0("max", p_max);
    register_subr_rest0("min", p_min);
}

}  // namespace tolvar
