// The three equality tests every search, `case` and unification use:
// identity of words, eqv (reals by value) and the deep equal.
#pragma once

#include "core/value.h"

namespace tolvar {

constexpr bool value_eq(Value a, Value b) { return a == b; }
bool values_eqv(Value a, Value b);
bool values_equal(Value a, Value b);

void equality_module_init();

}  // namespace tolvar
