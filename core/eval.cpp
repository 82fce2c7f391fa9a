// Evaluation by tag and the apply table.
#include "core/eval.h"

#include "core/calls.h"
#include "core/errors.h"
#include "core/eval_inline.h"
#include "core/event_poll.h"
#include "core/form_compiler.h"
#include "core/frames.h"
#include "core/function_header.h"
#include "core/library_services.h"
#include "core/memory.h"
#include "core/native_stack.h"
#include "core/registration.h"
#include "core/send.h"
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

Value eval_symbol_in_object(Value s) {
    Value v;
    if (object_value_without_slot(symbol_record(s), &v)) {
        if (v != no_value) return v;
    } else if (library_services.object_symbol_lookup(s, &v)) {
        return v;
    }
    return eval_symbol(s);
}

Value eval_variable(Value variable) {
    Value v = *lexical_slot_address(variable, frame_chain_head);
    if (v == no_value) raise_error(ERR_UNBOUND, variable);
    if (tag_of(v) == T_MOLECULE) return prolog_instantiate_molecule(v);
    return v;
}

Value eval(Value v) {
    switch (tag_of(v)) {
    case T_VARIABLE: return eval_variable_inline(v);
    case T_SYMBOL: return eval_symbol_inline(v);
    case T_FUNCTION: return eval_function_value(v);
    case T_GAMMA:
        return make_value(T_CLOSED, payload_of(cons(v, captured_values(function_captured_list(v)))));
    case T_SYNTAX_GAMMA:
        return make_value(T_CLOSED_SYNTAX, payload_of(cons(v, captured_values(function_captured_list(v)))));
    case T_LIST: return v == nil ? nil : eval_call(v);
    default: return v;
    }
}

// The body of a form whose last element is in tail position: every element
// but the last evaluated here, the last answered for eval_call's loop to go
// on with; false for an empty body (no value).
[[gnu::always_inline]] static inline bool body_tail(Value body, Value* last, FunctionFrame* f) {
    if (!is_pair(body)) return false;
    for (Value rest; is_pair(rest = cdr(body)); body = rest) eval_in(car(body), f);
    *last = car(body);
    return true;
}

// The body of an interpreted call: its forms in order, the last one's value.
[[gnu::always_inline]] static inline Value eval_body(Value body, FunctionFrame* f) {
    Value result = no_value;
    for (; is_pair(body); body = cdr(body)) result = eval_in(car(body), f);
    return result;
}

Value eval_call(Value v) {
    // The form in tail position of if, when, begin, and, or and let is
    // evaluated by this loop rather than by a call of eval: it is the value
    // of the whole form. Calls of primitives and of plain functions from
    // here are made in place, as apply_primitive and apply_lambda make them
    // in mode 1.
    for (;;) {
        const Cell* form = cell_of(v);
        Value head = form->word0 & ~WORD0_FLAGS;
        Frame* chain = frame_chain_head;
        FunctionFrame* f = chain->function_frame;
        Value op = is_symbol(head) ? eval_symbol_inline(head) : eval_in(head, f);
        Value forms = cell_of(v)->word1;
        switch (tag_of(op)) {
        case T_PRIMITIVE: {
            uint32_t descriptor = primitive_descriptor(op);
            NativeFunction native = primitive_function(op);
            uint32_t shape = descriptor & (DESC_VARIADIC | DESC_REVERSE | DESC_COUNT_MASK);
            if (shape == DESC_VARIADIC) {
                // Every argument in the rest vector (+, <, list). Two
                // integers given to a primitive with a two-integer entry
                // go to that entry, with no frame.
                ShortVector few;
                Value second;
                if (is_pair(forms) && is_pair(second = cdr(forms)) && !is_pair(cdr(second))) {
                    IntegerPairEntry entry = integer_pair_entry(native);
                    few[0] = eval_operand(car(forms), f);
                    few[1] = eval_operand(car(second), f);
                    if (entry && is_fixnum(few[0]) && is_fixnum(few[1])) return entry(few[0], few[1]);
                    few[2] = end_marker;
                    PrimitiveFrame frame(op, chain, f);
                    frame.link();
                    return reinterpret_cast<SubrRest0>(native)(few);
                }
                // The frame first: a long vector goes to the lisp stack,
                // which leaving the frame drops.
                PrimitiveFrame frame(op, chain, f);
                frame.link();
                return reinterpret_cast<SubrRest0>(native)(const_cast<Value*>(gather_argument_vector(forms, f, few)));
            }
            PrimitiveFrame frame(op, chain, f);
            frame.link();
            switch (shape) {
            case 1: return reinterpret_cast<Subr1>(native)(is_pair(forms) ? eval_operand(car(forms), f) : nil);
            case 2: {
                Value a = nil, b = nil;
                if (is_pair(forms)) {
                    a = eval_operand(car(forms), f);
                    forms = cdr(forms);
                    if (is_pair(forms)) b = eval_operand(car(forms), f);
                }
                return reinterpret_cast<Subr2>(native)(a, b);
            }
            default: return call_primitive_linked(op, forms);
            }
        }
        case T_FUNCTION: {
            uint32_t header = payload_of(cell_of(op)->word0);
            if (header_rest(header)) return call_lambda_with_forms(op, forms);
            // Each argument form evaluated in the caller's context just
            // before its slot is pushed; the forms beyond the parameters
            // left alone.
            FunctionFrame frame(chain);
            check_native_stack(&frame);
            event_poll();
            frame.function = op;
            for (uint32_t i = header_required(header); i > 0; --i) {
                Value value = nil;
                if (is_pair(forms)) {
                    value = eval_operand(car(forms), f);
                    forms = cdr(forms);
                }
                push_checked(value);
            }
            push_locals(header_locals(header));
            frame.link();
            return eval_body(function_body(op), &frame);
        }
        case FORM_SEND: return send_forms(op, forms, chain);
        case FORM_QUOTE: return form_first(forms);
        case FORM_IF:
            if (eval_operand(form_first(forms), f) != nil) {
                v = form_first(form_rest(forms));
            } else if (!body_tail(form_rest(form_rest(forms)), &v, f)) {
                return no_value;
            }
            break;
        case FORM_WHEN:
            if (eval_in(form_first(forms), f) == nil) return nil;
            if (!body_tail(form_rest(forms), &v, f)) return no_value;
            break;
        case FORM_BEGIN:
            if (!body_tail(forms, &v, f)) return no_value;
            break;
        case FORM_AND:
            // The last form's value is the answer, nil or not.
            if (!is_pair(forms)) return t_object;
            for (Value rest; is_pair(rest = cdr(forms)); forms = rest) {
                if (eval_in(car(forms), f) == nil) return nil;
            }
            v = car(forms);
            break;
        case FORM_OR:
            if (!is_pair(forms)) return nil;
            for (Value rest; is_pair(rest = cdr(forms)); forms = rest) {
                Value value = eval_in(car(forms), f);
                if (value != nil) return value;
            }
            v = car(forms);
            break;
        case FORM_SET: {
            Value target = form_first(forms);
            if (tag_of(target) != T_VARIABLE) return apply_table[FORM_SET](op, forms, ARGS_FORMS, v);
            Value value = eval_in(form_first(form_rest(forms)), f);
            *lexical_slot_inline(target) = value;
            return value;
        }
        case FORM_LET:
            // At top level the form runs as a function of its own (the
            // handler); inside a function its variables have their slots.
            if (f == bottom_frame) return apply_table[FORM_LET](op, forms, ARGS_FORMS, v);
            for (Value bindings = form_first(forms); is_pair(bindings); bindings = cdr(bindings)) {
                Value binding = car(bindings);
                store_binding(binding, eval_binding_init(binding));
            }
            if (!body_tail(form_rest(forms), &v, f)) return no_value;
            break;
        default: return apply_table[tag_of(op)](op, forms, ARGS_FORMS, v);
        }
        // The form in tail position: a call goes round the loop again.
        if (tag_of(v) != T_LIST || v == nil) return eval_in(v, f);
    }
}

Value eval_sequence(Value list) {
    Value result = no_value;
    for (; is_pair(list); list = cdr(list)) result = eval_inline(car(list));
    return result;
}

void eval_each(Value list) {
    for (; is_pair(list); list = cdr(list)) eval_inline(car(list));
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
