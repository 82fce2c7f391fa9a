// The evaluator's fast paths, inline in the call handlers: the common cases
// of a variable, a symbol and a self-evaluating value. Everything else, and
// every error, goes through eval and its helpers.
#pragma once

#include "core/current_object.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/function_header.h"
#include "core/object_context.h"
#include "core/symbols.h"

namespace tolvar {

// eval of a pair: a call, or a special form.
[[gnu::regparm(1)]] Value eval_call(Value form);

// The slot of a variable of the current function, or of any other through
// lexical_slot_address.
inline Value* lexical_slot_inline(Value x) {
    FunctionFrame* f = frame_chain_head->function_frame;
    uint32_t address = payload_of(cell_of(x)->word0);
    if (address_depth(address) == 0 && f) return f->slot_base + address_index(address);
    return lexical_slot_address(x, frame_chain_head);
}

// A variable of the function frame f (the function frame of the chain's
// head) holding a plain value.
[[gnu::always_inline]] inline Value eval_variable_in(Value x, FunctionFrame* f) {
    uint32_t address = payload_of(cell_of(x)->word0);
    if (address_depth(address) == 0 && f) {
        Value v = f->slot_base[address_index(address)];
        if (v != no_value && tag_of(v) != T_MOLECULE) return v;
    }
    return eval_variable(x);
}

inline Value eval_variable_inline(Value x) { return eval_variable_in(x, frame_chain_head->function_frame); }

// A class (tag 15 with a payload other than 0), as one comparison.
constexpr bool is_class_word(uint32_t w) { return (w & ~WORD0_FLAGS) - ((T_CLASS << TAG_SHIFT) + 1) < PAYLOAD_MASK; }

// A symbol read at top level that is bound and not a method only one class
// defines.
[[gnu::always_inline]] inline Value eval_symbol_inline(Value s) {
    if (self == no_current_object) {
        const SymbolRecord* r = symbol_record(s);
        Value v = r->value;
        if (v != no_value && !is_class_word(r->owner)) return v;
    } else {
        Value v;
        if (object_symbol_lookup(s, &v)) return v;
    }
    return eval_symbol(s);
}

// eval, with the leaves of a form handled in place; f is the function
// frame of the chain's head, which no evaluation changes.
[[gnu::always_inline]] inline Value eval_in(Value v, FunctionFrame* f) {
    uint32_t tag = tag_of(v);
    if (tag < T_VARIABLE) return v;  // the numbers and addresses
    if (tag == T_VARIABLE) return eval_variable_in(v, f);
    if (is_pair(v)) return eval_call(v);
    if (tag == T_SYMBOL) return eval_symbol_inline(v);
    if (tag == T_FUNCTION || tag == T_GAMMA || tag == T_SYNTAX_GAMMA) return eval(v);
    return v;
}

[[gnu::always_inline]] inline Value eval_inline(Value v) {
    switch (tag_of(v)) {
    case T_VARIABLE: return eval_variable_inline(v);
    case T_SYMBOL: return eval_symbol_inline(v);
    case T_LIST: return v == nil ? nil : eval_call(v);
    case T_FUNCTION:
    case T_GAMMA:
    case T_SYNTAX_GAMMA: return eval(v);
    default: return v;
    }
}

}  // namespace tolvar
