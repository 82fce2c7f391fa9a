// Rounding to integers and the mathematical functions on doubles.
#include <cmath>

#include "core/registration.h"
#include "library/number_arguments.h"

namespace tolvar {

using Rounding = double (*)(double);

// With a divisor: x / d rounded. Without: an integer answers itself (and so
// does a long when keep_longs), anything else its double rounded.
static Value round_by(Value x, Value d, Rounding f, bool keep_longs) {
    // The quotient is taken in doubles before rounding, even for two integers: 7 and 2 give 3.5,
    // which floor turns into 3, while -7 and 2 give -3.5, which floor turns into -4 and truncate
    // into -3.
    if (d != nil) return double_to_integer(f(number_to_double(x) / number_to_double(d)));
    if (is_fixnum(x) || (keep_longs && tag_of(x) == T_LONG)) return x;
    return double_to_integer(f(number_to_double(x)));
}

// Ties go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
static double half_up(double d) { return std::floor(d + 0.5); }

static Value p_floor(Value x, Value d) { return round_by(x, d, std::floor, false); }
static Value p_ceiling(Value x, Value d) { return round_by(x, d, std::ceil, false); }
static Value p_truncate(Value x, Value d) { return round_by(x, d, std::trunc, false); }
// Only round passes keep_longs, so a long without a divisor comes back as it is here but goes
// through a double in the other three.
static Value p_round(Value x, Value d) { return round_by(x, d, half_up, true); }

// n digits after the point: n is the low 16 bits of its word, signed.
static Value p_round_float(Value x, Value n) {
    // For x = 3.14159 and n = 2 the factor is 100: 314.659 is floored to 314 and divided back to
    // 3.14. A negative n rounds to tens or hundreds, and the result stays a float even when n is
    // nil.
    double f = n == nil ? 1.0 : std::pow(10.0, static_cast<int16_t>(n & 0xFFFF));
    return make_float(std::floor(number_to_double(x) * f + 0.5) / f);
}

// The function is a template argument because a registered primitive is a bare function pointer
// with no room for a context.
template <Rounding F> static Value real_function(Value x) { return make_float(F(number_to_double(x))); }

static Value p_atan(Value y, Value x) {
    if (x == nil) return make_float(std::atan(number_to_double(y)));
    // atan2 uses both signs to find the quadrant: y = 1 and x = -1 give three quarters of pi,
    // where the arctangent of y / x would give minus a quarter.
    return make_float(std::atan2(number_to_double(y), number_to_double(x)));
}

static Value p_expt(Value x, Value y) { return make_float(std::pow(number_to_double(x), number_to_double(y))); }

static double sine(double d) { return std::sin(d); }
static double cosine(double d) { return std::cos(d); }
static double tangent(double d) { return std::tan(d); }
static double arc_sine(double d) { return std::asin(d); }
static double arc_cosine(double d) { return std::acos(d); }
static double square_root(double d) { return std::sqrt(d); }
static double exponential(double d) { return std::exp(d); }
static double natural_log(double d) { return std::log(d); }

void register_rounding_and_maths() {
    register_subr2("floor", p_floor);
    register_subr2("ceiling", p_ceiling);
    register_subr2("truncate", p_truncate);
    register_subr2("round", p_round);
    register_subr2("round-float", p_round_float);
    register_subr1("sin", real_function<sine>);
    register_subr1("cos", real_function<cosine>);
    register_subr1("tan", real_function<tangent>);
    register_subr1("asin", real_function<arc_sine>);
    register_subr1("acos", real_function<arc_cosine>);
    register_subr1("sqrt", real_function<square_root>);
    register_subr1("exp", real_function<exponential>);
    register_subr1("log", real_function<natural_log>);
    register_subr2("atan", p_atan);
    register_subr2("expt", p_expt);
}

}  // namespace tolvar
