// The form compiler: gives every variable of a function form its lexical
// address, numbers the slots of every function inside it and replaces
// nested function forms by function values. Compiling changes the source
// form in place.
#pragma once

#include "core/value.h"

namespace tolvar {

extern Value sym_lambda, sym_syntax, sym_gamma, sym_syntax_gamma, sym_new_clause;

// The compiled value of a lambda, syntax, gamma, syntax-gamma or
// new-clause form (a function value or a clause).
Value compile_lexical(Value form);

// Run-time halves of the closures.
Value eval_function_value(Value function);
Value function_captured_list(Value gamma);
Value captured_values(Value captured);

}  // namespace tolvar
