// The evaluator's fast paths, inline in the call handlers: the common cases
// of a variable, a symbol and a self-evaluating value. Everything else, and
// every error, goes through eval and its helpers.
#pragma once

#include "core/current_object.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/function_header.h"
#include "core/library_services.h"
#include "core/native_stack.h"
#include "core/object_records.h"
#include "core/registration.h"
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

// The value of the symbol of record r inside the current object, where
// no slot takes part: the object has no overrides and no single class owns
// the symbol, so the entry of self's class table at the symbol's selector
// index answers, a method or a value, and the global value when there is no
// entry. False where the object system's own lookup must answer (an
// override list, a single owner, a slot).
[[gnu::always_inline]] inline bool object_value_without_slot(const SymbolRecord* r, Value* value) {
    if (object_overrides(self) != nil || is_class_word(r->owner)) return false;
    Value e = unbound;
    int32_t index = r->selector == NO_INDEX ? -1 : static_cast<int16_t>(r->selector);
    if (index >= 0) {
        const ClassRecord* c = class_record(class_of(self));
        if (index < c->table_size) e = table_entry(c->table, static_cast<uint32_t>(index));
    }
    if (e == unbound) {
        *value = r->value;
        return true;
    }
    if (is_slot_descriptor(e)) return false;
    *value = e;
    return true;
}

// eval of a symbol inside an object (self is one).
[[gnu::regparm(1)]] Value eval_symbol_in_object(Value s);

// A symbol read at top level that is bound and not a method only one class
// defines; inside an object, eval_symbol_in_object.
[[gnu::always_inline]] inline Value eval_symbol_inline(Value s) {
    if (self != no_current_object) return eval_symbol_in_object(s);
    const SymbolRecord* r = symbol_record(s);
    Value v = r->value;
    if (v != no_value && !is_class_word(r->owner)) return v;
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

// The value of a leaf of a form, a variable or a number, where reading it
// has no effect: false where eval must answer (any other value, a variable
// holding no value or a logical variable's binding).
[[gnu::always_inline]] inline bool leaf_value(Value x, FunctionFrame* f, Value* value) {
    uint32_t tag = tag_of(x);
    if (tag < T_VARIABLE) {
        *value = x;
        return true;
    }
    if (tag != T_VARIABLE || !f) return false;
    uint32_t address = payload_of(cell_of(x)->word0);
    if (address_depth(address) != 0) return false;
    Value v = f->slot_base[address_index(address)];
    if (v == no_value || tag_of(v) == T_MOLECULE) return false;
    *value = v;
    return true;
}

// A call of a primitive with a two-integer entry on two leaves that hold
// integers, such as (- _n 1) or (< _y _x), answered in place: the operator
// read as eval_call reads it (inside an object, where no slot, override or
// single owner takes part), then the two leaves, none of which has an
// effect, so that where this answers false eval_call makes the call from
// the start.
[[gnu::always_inline]] inline bool integer_pair_in_place(Value form, FunctionFrame* f, Value* result) {
    const Cell* c = cell_of(form);
    Value head = c->word0 & ~WORD0_FLAGS;
    if (!is_symbol(head)) return false;
    const SymbolRecord* r = symbol_record(head);
    Value op;
    if (self == no_current_object) {
        if (is_class_word(r->owner)) return false;
        op = r->value;
    } else if (!object_value_without_slot(r, &op)) {
        return false;
    }
    if (tag_of(op) != T_PRIMITIVE) return false;
    if ((primitive_descriptor(op) & (DESC_VARIADIC | DESC_REVERSE | DESC_COUNT_MASK)) != DESC_VARIADIC) return false;
    Value forms = c->word1;
    if (!is_pair(forms)) return false;
    Value second = cdr(forms);
    if (!is_pair(second) || is_pair(cdr(second))) return false;
    Value a, b;
    if (!leaf_value(car(forms), f, &a) || !is_fixnum(a)) return false;
    if (!leaf_value(car(second), f, &b) || !is_fixnum(b)) return false;
    IntegerPairEntry entry = integer_pair_entry(primitive_function(op));
    if (!entry) return false;
    *result = entry(a, b);
    return true;
}

// eval of an operand of a call or of a test: a call of the kind above in
// place, anything else as eval_in.
[[gnu::always_inline]] inline Value eval_operand(Value v, FunctionFrame* f) {
    Value result;
    if (is_pair(v) && integer_pair_in_place(v, f, &result)) return result;
    return eval_in(v, f);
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

// The longest argument vector gathered on the native stack.
constexpr uint32_t SHORT_VECTOR = 4;
using ShortVector = Value[SHORT_VECTOR + 1];

// The values of the forms, first to last, as an argument vector closed by
// end_marker: up to SHORT_VECTOR of them in the caller's own array, on the
// native stack that the collector scans as it scans the lisp stack, more
// on the lisp stack (a frame of the caller's drops them).
[[gnu::always_inline]] inline const Value* gather_argument_vector(Value forms, FunctionFrame* f, ShortVector& few) {
    uint32_t n = 0;
    for (; is_pair(forms) && n < SHORT_VECTOR; forms = cdr(forms)) few[n++] = eval_in(car(forms), f);
    if (!is_pair(forms)) {
        few[n] = end_marker;
        return few;
    }
    Value* vector = lisp_stack_top;
    reserve_lisp_stack(n);
    for (uint32_t i = 0; i < n; ++i) *lisp_stack_top++ = few[i];
    for (; is_pair(forms); forms = cdr(forms)) push_checked(eval_in(car(forms), f));
    push_checked(end_marker);
    return vector;
}

}  // namespace tolvar
