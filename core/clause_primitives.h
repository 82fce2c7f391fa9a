// The language's side of the Prolog engine: defclause and asserte, which
// add a clause in front of a predicate, and the tests clause?, logvar?,
// free and free?.
#pragma once

#include "core/value.h"

namespace tolvar {


}  // namespace tolvar
