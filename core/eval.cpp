// Evaluation by tag and the apply table.
#include "core/eval.h"

#include "core/calls.h"
#include "core/errors.h"
#include "core/eval_inline.h"
#include "core/form_compiler.h"
#include "core/frames.h"
#include "core/function_header.h"
#include "core/memory.h"
#include "core/special_forms.h"
#include "core/symbols.h"

namespace tolvar {

static Value apply_not_a_function(Value, uint32_t, uint32_t mode, Value form) {
    // From eval the culprit is the operator expression; from native code,
    // the form given (the naming symbol or nil).
    if (mode == ARGS_FORMS && is_pair(form)) raise_error(ERR_NOT_A_FUNCTION, car(form));
    raise_error(ERR_NOT_A_FUNCTION, form);
}

static ApplyHandler initial_handler(uint32_t tag) {
    switch (tag) {
    case T_SYNTAX: return apply_syntax;
    case T_INSTANCE: return apply_object;
    case T_FUNCTION: return apply_lambda;
    case T_PRIMITIVE: return apply_primitive;
    case T_SPECIAL: return apply_special;
    case T_PREDICATE: return apply_predicate;
    case T_CLASS: return apply_object;
    case T_LEXICAL: return apply_lexical_closure;
    case T_CLOSED: return apply_gamma_closure;
    case T_CLOSED_SYNTAX: return apply_closed_syntax;
    default: break;
    }
    if (tag >= T_FORM_FIRST && tag <= T_FORM_LAST) {
        if (ApplyHandler h = special_form_handler(tag)) return h;
    }
    return apply_not_a_function;
}

ApplyHandler apply_table[64];

[[maybe_unused]] static const bool apply_table_ready = [] {
    for (uint32_t tag = 0; tag < 64; ++tag) apply_table[tag] = initial_handler(tag);
    return true;
}();

Value* lexical_slot_address(Value variable, Frame* frame) {
    FunctionFrame* f = frame->function_frame;
    uint32_t address = payload_of(cell_of(variable)->word0);
    for (uint32_t depth = address_depth(address); depth > 0; --depth) {
        // A reference outward from a function that was not entered through
        // its closure has no frame to refer to.
        if (!f || !(f = f->static_link)) raise_error(ERR_UNBOUND, variable);
    }
    if (!f) raise_error(ERR_UNBOUND, variable);
    return f->slot_base + address_index(address);
}

Value eval_variable(Value variable) {
    Value v = *lexical_slot_address(variable, frame_chain_head);
    if (v == no_value) raise_error(ERR_UNBOUND, variable);
    if (tag_of(v) == T_MOLECULE) return prolog_instantiate_molecule(v);
    return v;
}

Value eval(Value v) {
    // An if's chosen form is evaluated by this loop rather than by a call
    // of eval: it is the value of the whole form.
    for (;;) {
        switch (tag_of(v)) {
        case T_VARIABLE: return eval_variable_inline(v);
        case T_SYMBOL: return eval_symbol_inline(v);
        case T_FUNCTION: return eval_function_value(v);
        case T_GAMMA:
            return make_value(T_CLOSED, payload_of(cons(v, captured_values(function_captured_list(v)))));
        case T_SYNTAX_GAMMA:
            return make_value(T_CLOSED_SYNTAX, payload_of(cons(v, captured_values(function_captured_list(v)))));
        case T_LIST: {
            if (v == nil) return nil;
            Value head = car(v);
            Value op = is_symbol(head) ? eval_symbol_inline(head) : eval(head);
            ApplyHandler handler = apply_table[tag_of(op)];
            if (handler == apply_primitive) return call_primitive_with_forms(op, cdr(v));
            if (handler == apply_lambda) return call_lambda_with_forms(op, cdr(v));
            if (handler != eval_if) return handler(op, cdr(v), ARGS_FORMS, v);
            Value forms = cdr(v);
            if (eval(form_first(forms)) != nil) {
                v = form_first(form_rest(forms));
                continue;
            }
            Value rest = form_rest(form_rest(forms));
            if (!is_pair(rest)) return no_value;
            for (; is_pair(cdr(rest)); rest = cdr(rest)) eval(car(rest));
            v = car(rest);
            continue;
        }
        default: return v;
        }
    }
}

Value eval_sequence(Value list) {
    Value result = no_value;
    for (; is_pair(list); list = cdr(list)) result = eval(car(list));
    return result;
}

void eval_each(Value list) {
    for (; is_pair(list); list = cdr(list)) eval(car(list));
}

Value apply_value_vector(Value function, const Value* arguments) {
    Value form = nil;
    if (is_symbol(function)) {
        form = function;
        function = symbol_value(function);
    }
    return apply_table[tag_of(function)](function, reinterpret_cast<uint32_t>(arguments), ARGS_VECTOR, form);
}

Value apply_value_list(Value function, Value list) {
    Value form = nil;
    if (is_symbol(function)) {
        form = function;
        function = symbol_value(function);
    }
    return apply_table[tag_of(function)](function, list, ARGS_LIST, form);
}

Value vector_to_list(const Value* vector) {
    const Value* end = vector;
    while (*end != end_marker) ++end;
    Value list = nil;
    while (end != vector) list = cons(*--end, list);
    return list;
}

void push_argument_vector(const Value* vector) {
    for (; *vector != end_marker; ++vector) push_value(*vector);
    push_value(end_marker);
}

const Value* last_argument(const Value* vector) {
    const Value* end = vector;
    while (*end != end_marker) ++end;
    return end - 1;
}

}  // namespace tolvar
