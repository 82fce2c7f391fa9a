// Definitions and the protect walk.
#pragma once

#include "core/value.h"

namespace tolvar {

// Makes everything reachable from the value permanent; raises "bad type in
// protect fonction" for vectors, arrays, hash tables, pointers, objects and
// raw blocks.
void protect_value(Value v);


}  // namespace tolvar
