// The evaluator: eval by tag, the apply table, and the native ways to call
// language functions.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

// Argument modes of the apply handlers.
enum ArgumentMode : uint32_t {
    ARGS_LIST = 0,      // a list taken unchanged
    ARGS_FORMS = 1,     // a list of forms, evaluated by the handler
    ARGS_VECTOR = 2,    // an argument vector closed by end_marker
};

// (function, arguments, mode, form). Arguments are a list (modes 0, 1) or
// the address of an argument vector (mode 2), passed as a 32-bit word.
using ApplyHandler = Value (*)(Value function, uint32_t arguments, uint32_t mode, Value form);
extern ApplyHandler apply_table[64];

class Frame;

Value eval(Value v);
// The slot of a compiled variable, found from a frame's function frame by
// following static links as many times as the variable's depth.
Value* lexical_slot_address(Value variable, Frame* frame);
Value eval_variable(Value variable);
Value prolog_instantiate_molecule(Value molecule);
Value eval_sequence(Value list);
void eval_each(Value list);

inline Value apply_by_tag(Value function, uint32_t arguments, uint32_t mode, Value form) {
    return apply_table[tag_of(function)](function, arguments, mode, form);
}

// A symbol in function position is replaced by its value relative to the
// current object and becomes the form.
Value apply_value_vector(Value function, const Value* arguments);
template <typename... A>
Value apply_value(Value function, A... arguments) {
    const Value vector[] = {static_cast<Value>(arguments)..., end_marker};
    return apply_value_vector(function, vector);
}
// Applies to the elements of a list (mode 0).
Value apply_value_list(Value function, Value list);

Value vector_to_list(const Value* vector);
void push_argument_vector(const Value* vector);
const Value* last_argument(const Value* vector);

// Symbol values relative to the current object (self).
bool symbol_bound(Value symbol);
Value symbol_value(Value symbol);          // no_value when nothing defines it
void set_symbol_value(Value symbol, Value value);
Value eval_symbol(Value symbol);           // error 6 when unbound

// Message sends from native code.
Value send_to_object_vector(Value receiver, Value selector, const Value* arguments);
template <typename... A>
Value send_to_object(Value receiver, Value selector, A... arguments) {
    const Value vector[] = {static_cast<Value>(arguments)..., end_marker};
    return send_to_object_vector(receiver, selector, vector);
}
// For window procedures: a throw out of the method is stored as the
// deferred throw and the send answers no value.
Value send_to_object_protected_vector(Value receiver, Value selector, const Value* arguments);
template <typename... A>
Value send_to_object_protected(Value receiver, Value selector, A... arguments) {
    const Value vector[] = {static_cast<Value>(arguments)..., end_marker};
    return send_to_object_protected_vector(receiver, selector, vector);
}

}  // namespace tolvar
