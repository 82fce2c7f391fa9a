// Identity and eqv of values, the tests `case`, `memv` and unification
// use: identity of words, and reals by value.
#pragma once

#include "core/value.h"

namespace tolvar {

constexpr bool value_eq(Value a, Value b) { return a == b; }
// Identical words, reals of equal value, or two empty vectors or arrays.
bool values_eqv(Value a, Value b);

}  // namespace tolvar
