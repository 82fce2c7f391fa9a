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

// The slot of a variable of the current function, or of any other through
// lexical_slot_address.
inline Value* lexical_slot_inline(Value x) {
    FunctionFrame* f = frame_chain_head->function_frame;
    uint32_t address = payload_of(cell_of(x)->word0);
    if (address_depth(address) == 0 && f) return f->slot_base + address_index(address);
    return lexical_slot_address(x, frame_chain_head);
}

// A variable of the current function holding a plain value.
inline Value eval_variable_inline(Value x) {
    FunctionFrame* f = frame_chain_head->function_frame;
    uint32_t address = payload_of(cell_of(x)->word0);
    if (address_depth(address) == 0 && f) {
        Value v = f->slot_base[address_index(address)];
        if (v != no_value && tag_of(v) != T_MOLECULE) return v;
    }
    return eval_variable(x);
}

// A symbol read at top level that is bound and not a method only one class
// defines.
inline Value eval_symbol_inline(Value s) {
    if (self == no_current_object) {
        const SymbolRecord* r = symbol_record(s);
        Value v = r->value;
        if (v != no_value && !(tag_of(r->owner) == T_CLASS && payload_of(r->owner) != 0)) return v;
    } else {
        Value v;
        if (object_symbol_lookup(s, &v)) return v;
    }
    return eval_symbol(s);
}

// eval, with the leaves of a form handled in place.
inline Value eval_inline(Value v) {
    switch (tag_of(v)) {
    case T_VARIABLE: return eval_variable_inline(v);
    case T_SYMBOL: return eval_symbol_inline(v);
    case T_FUNCTION:
    case T_GAMMA:
    case T_SYNTAX_GAMMA:
    case T_LIST: return eval(v);
    default: return v;
    }
}

}  // namespace tolvar
