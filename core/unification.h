// Unification of two terms, each read in its environment. There is no
// occurs check; a term made cyclic through bindings is refused with error 2
// when a walk meets it, and nesting beyond the native stack raises error 9.
#pragma once

#include "core/prolog_terms.h"

namespace tolvar {

// Unifies the clause side a, read in ea, with the goal side b, read in eb,
// binding variables of either side. A binding of a slot outside the clause
// being tried is recorded on the trail. The clause environment, when given,
// is the one CLAUSE_ENVIRONMENT stands for and whose slots need no record.
bool prolog_unify(Value a, Value ea, Value b, Value eb, ClauseEnvironment* clause = nullptr);

}  // namespace tolvar
