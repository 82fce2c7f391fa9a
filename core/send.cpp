#include "core/send.h"

#include "core/calls.h"
#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval_inline.h"
#include "core/frames.h"
#include "core/library_services.h"
#include "core/native_stack.h"
#include "core/seams.h"
#include "core/symbols.h"

namespace tolvar {

DeferredThrow deferred_throw;

// The method the selector names for self, just bound, and its call with the
// argument vector. A selector symbol is looked up without the boundness
// test, so that a method only one class defines is found from any
// receiver.
[[gnu::always_inline]] static inline Value apply_selector(Value selector, const Value* vector) {
    Value method;
    if (!is_symbol(selector)) method = eval(selector);
    else if (self == no_current_object) method = symbol_global_value(selector);
    else if (!object_value_without_slot(symbol_record(selector), &method)) {
        method = library_services.object_symbol_value(selector);
    }
    if (tag_of(method) == T_FUNCTION) return call_lambda_with_vector(method, vector);
    return apply_by_tag(method, reinterpret_cast<uint32_t>(vector), ARGS_VECTOR, selector);
}

Value send_forms(Value word, Value forms, Frame* head) {
    FunctionFrame* f = head->function_frame;
    PrimitiveFrame frame(word, head, f);
    Value object = eval_in(form_first(forms), f);
    Value selector = form_first(form_rest(forms));
    ShortVector few;
    const Value* vector = gather_argument_vector(form_rest(form_rest(forms)), f, few);
    frame.link();
    ContextFrame context(&frame, f);
    context.link();
    set_current_object(object);
    return apply_selector(selector, vector);
}

Value eval_send(Value word, uint32_t arguments, uint32_t mode, Value) {
    if (mode == ARGS_FORMS) return send_forms(word, arguments, frame_chain_head);
    PrimitiveFrame frame(word);
    Value object, selector;
    const Value* vector;
    if (mode == ARGS_VECTOR) {
        const Value* v = reinterpret_cast<const Value*>(arguments);
        object = v[0] == end_marker ? nil : v[0];
        selector = (v[0] == end_marker || v[1] == end_marker) ? nil : v[1];
        vector = v[0] == end_marker ? v : (v[1] == end_marker ? v + 1 : v + 2);
    } else {
        Value forms = arguments;
        object = eval_inline(form_first(forms));
        selector = form_first(form_rest(forms));
        Value* base = lisp_stack_top;
        for (Value a = form_rest(form_rest(forms)); is_pair(a); a = cdr(a)) {
            Value v = mode == ARGS_FORMS ? eval_inline(car(a)) : car(a);
            push_checked(v);
        }
        push_checked(end_marker);
        vector = base;
    }
    frame.link();
    ContextFrame context;
    context.link();
    set_current_object(object);
    return apply_selector(selector, vector);
}

Value send_to_object_vector(Value receiver, Value selector, const Value* arguments) {
    ContextFrame frame;
    if (is_symbol(receiver)) receiver = eval_symbol(receiver);
    // A method sent from native code has no lexical parent.
    frame.function_frame = nullptr;
    frame.link();
    set_current_object(receiver);
    return apply_value_vector(selector, arguments);
}

Value send_to_object_protected_vector(Value receiver, Value selector, const Value* arguments) {
    ContextFrame frame;
    if (is_symbol(receiver)) receiver = eval_symbol(receiver);
    frame.function_frame = nullptr;
    try {
        frame.link();
        set_current_object(receiver);
        return apply_value_vector(selector, arguments);
    } catch (...) {
        defer_current_exception();
    }
    return no_value;
}

void defer_current_exception() {
    try {
        throw;
    } catch (const thrower& t) {
        deferred_throw = {t.tag, t.value};
    } catch (const ErrorPrinting&) {
        // The report that was being built has said what failed.
        deferred_throw = {sym_toplevel, nil};
    } catch (...) {
        // Nothing but a throw may leave toward Windows: any other exit is
        // reported and goes on as a throw to the top level from the pump.
        try {
            seam::internal_error_alert("An unexpected exception left a method sent by a window");
        } catch (...) {
        }
        deferred_throw = {sym_toplevel, nil};
    }
}

void rethrow_deferred_throw() {
    if (deferred_throw.tag == nil) return;
    DeferredThrow t = deferred_throw;
    deferred_throw = {nil, nil};
    throw_to_tag(t.tag, t.value);
}

ThrowsOfACall::ThrowsOfACall() : tag_(deferred_throw.tag), value_(deferred_throw.value) { deferred_throw = {nil, nil}; }

ThrowsOfACall::~ThrowsOfACall() {
    if (deferred_throw.tag == nil) deferred_throw = {tag_, value_};
}

void ThrowsOfACall::throw_what_was_deferred() {
    if (deferred_throw.tag == nil) return;
    // The later throw is the one thrown; the earlier is dropped.
    tag_ = nil;
    value_ = nil;
    rethrow_deferred_throw();
}

Value apply_object(Value object, uint32_t arguments, uint32_t mode, Value) {
    check_native_stack();
    ContextFrame frame;
    frame.link();
    set_current_object(object);
    if (mode == ARGS_VECTOR) {
        Value result = no_value;
        for (const Value* v = reinterpret_cast<const Value*>(arguments); *v != end_marker; ++v) result = eval(*v);
        return result;
    }
    return eval_sequence(arguments);
}

}  // namespace tolvar
