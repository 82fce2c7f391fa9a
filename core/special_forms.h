// The special forms handled by the evaluator itself; the evaluator's module
// initialisation (core/modules.h) registers them.
#pragma once

#include <cstdint>

#include "core/eval.h"

namespace tolvar {

// The tags of the special-form words (32-54 but for the value tags 35 and
// 51 and the header tag 53).
enum SpecialFormTag : uint32_t {
    FORM_QUOTE = 32,
    FORM_IF = 33,
    FORM_WHEN = 34,
    FORM_COND = 36,
    FORM_SET = 37,
    FORM_NEW_CLAUSE = 38,
    FORM_CASE = 39,
    FORM_REPEAT = 40,
    FORM_UNTIL = 41,
    FORM_WHILE = 42,
    FORM_BEGIN = 43,
    FORM_OR = 44,
    FORM_AND = 45,
    FORM_LAMBDA = 46,
    FORM_SEND = 47,
    FORM_GAMMA = 48,
    FORM_SYNTAX = 49,
    FORM_FLUID_LET = 50,
    FORM_SYNTAX_GAMMA = 52,
    FORM_LET = 54,
};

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
