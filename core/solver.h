// The solver: depth-first search with backtracking. A goal is solved with
// its continuation, the goal lists still to prove, kept as records on the
// lisp stack; a success anywhere is the success of the whole query, and a
// failure returns to the nearest clause loop, which tries its next clause.
#pragma once

#include "core/prolog_terms.h"

namespace tolvar {

// The symbols the solver recognises at the head of a goal.
extern Value sym_cut, sym_clause;

// Solves the goal in the environment of the frame (the first solution
// only): t or nil. The caller's variables in the goal that are bound to
// structured terms get the instantiated terms in their slots.
Value prolog_solve_goal(Value goal, FunctionFrame* environment);

// A fresh list of the arguments, each evaluated as a form, except that
// logical variables (and a dotted tail that is one) stay as they are.
Value prolog_eval_args(Value arguments);

}  // namespace tolvar
