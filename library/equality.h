// The three equality tests every search, `case` and unification use:
// identity of words and eqv (reals by value), from core, and the deep equal.
#pragma once

#include "core/equivalence.h"
#include "core/value.h"

namespace tolvar {

bool values_equal(Value a, Value b);

}  // namespace tolvar
