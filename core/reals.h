// Reals: an indirect whose 8-byte body is an IEEE double.
#pragma once

#include "core/value.h"

namespace tolvar {

Value make_float(double d);
inline double real_value(Value real) {
    double d;
    __builtin_memcpy(&d, cell_data_bytes(real), 8);
    return d;
}
// The double of an integer, long, unsigned-long or real; error 2 otherwise.
double number_to_double(Value v);

}  // namespace tolvar
