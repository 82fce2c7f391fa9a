// The language's side of the Prolog engine: defclause and asserte, which
// add a clause in front of a predicate, and the tests clause?, logvar?,
// free and free?.
#pragma once

#include "core/value.h"

namespace tolvar {

// The selector bookkeeping of a name defined at the top level (the object
// system's, set by the program; by default nothing is done).
extern void (*prolog_clause_selector)(Value name);


}  // namespace tolvar
