// The special forms handled by the evaluator itself; the evaluator's module
// initialisation (core/modules.h) registers them.
#pragma once

#include <cstdint>

#include "core/eval.h"

namespace tolvar {

// The handler of a special-form tag (32-54), null for the value tags there.
ApplyHandler special_form_handler(uint32_t tag);
// The handler of if, which eval also carries out in place.
Value eval_if(Value word, uint32_t arguments, uint32_t mode, Value form);

extern Value sym_else, sym_arrow, sym_unquote, sym_unquote_splicing, sym_name, sym_destroy, sym_stop;

// The evaluator's primitives and special primitives (apply, map, quasiquote…).
void register_evaluator_primitives();

// A binding (variable init) of let and with: the value of its init (no
// value without one), and its store: a compiled variable's slot, or a
// symbol assigned; anything else raises error 2 with the binding.
Value eval_binding_init(Value binding);
void store_binding(Value binding, Value value);

}  // namespace tolvar
