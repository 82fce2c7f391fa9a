// Instantiation: a copy of a term with every bound variable replaced by
// its value, recursively through lists; an unbound variable gives no
// value. The evaluator instantiates a variable whose slot holds a Molecule.
#pragma once

#include "core/prolog_terms.h"

namespace tolvar {

Value prolog_instantiate(Value term, Value env);

// Replaces the content of every slot of a variable of the term (walking
// its lists) that holds a Molecule by the instantiated term.
void instantiate_variables_of(Value term, Value env);

}  // namespace tolvar
