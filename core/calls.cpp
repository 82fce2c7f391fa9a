// The apply handlers of interpreted functions, syntax functions, closures,
// primitives and special primitives. Arguments go to the lisp stack; an
// interpreted call allocates nothing in the cell zone unless it has a rest
// parameter.
#include "core/calls.h"

#include "core/errors.h"
#include "core/eval_inline.h"
#include "core/event_poll.h"
#include "core/frames.h"
#include "core/function_header.h"
#include "core/native_stack.h"
#include "core/registration.h"

namespace tolvar {

// Walks the arguments of a call in one of the three modes.
class ArgumentCursor {
public:
    ArgumentCursor(uint32_t arguments, uint32_t mode) : mode_(mode) {
        if (mode == ARGS_VECTOR) vector_ = reinterpret_cast<const Value*>(arguments);
        else list_ = arguments;
    }
    bool more() const { return mode_ == ARGS_VECTOR ? *vector_ != end_marker : is_pair(list_); }
    // The next argument, evaluated in mode 1. Call only when more().
    Value next() {
        if (mode_ == ARGS_VECTOR) return *vector_++;
        Value element = car(list_);
        list_ = cdr(list_);
        return mode_ == ARGS_FORMS ? eval(element) : element;
    }
    // The remaining arguments as a fresh list, evaluated first to last.
    Value rest_list() {
        if (!more()) return nil;
        Value head = cons(next(), nil);
        Value tail = head;
        while (more()) {
            Value cell = cons(next(), nil);
            set_cdr_raw(tail, cell);
            tail = cell;
        }
        return head;
    }

private:
    uint32_t mode_;
    const Value* vector_ = nullptr;
    Value list_ = nil;
};

static void push_arguments_reversed(Value list, uint32_t mode) {
    if (!is_pair(list)) return;
    push_arguments_reversed(cdr(list), mode);
    push_checked(mode == ARGS_FORMS ? eval(car(list)) : car(list));
}

static void push_vector_reversed(const Value* vector) {
    const Value* end = vector;
    while (*end != end_marker) ++end;
    while (end != vector) push_checked(*--end);
}

// Pushes the required parameters and the rest list, in the slot order the
// form compiler numbered them; the captured values and the locals follow.
static void push_required_and_rest(uint32_t header, ArgumentCursor& args) {
    uint32_t required = header_required(header);
    for (uint32_t i = 0; i < required; ++i) push_checked(args.more() ? args.next() : nil);
    if (header_rest(header)) {
        // The slot is reserved first: the list is made from the remaining
        // arguments, whose evaluation may push above it.
        Value* slot = lisp_stack_top;
        push_checked(nil);
        *slot = args.rest_list();
    }
}

// A lexical closure's frame is valid while it is live on the native stack
// (above the current position) and still carries the serial it had when
// the closure was made.
static FunctionFrame* closure_frame(Value closure) {
    Cell* box = cell_of(car(closure));
    auto* frame = reinterpret_cast<FunctionFrame*>(box->word1);
    uint8_t* here = static_cast<uint8_t*>(__builtin_frame_address(0));
    if (reinterpret_cast<uint8_t*>(frame) <= here || reinterpret_cast<uint8_t*>(frame) >= c_stack_base ||
        frame->serial != payload_of(box->word0)) {
        raise_error(ERR_TYPE, closure);
    }
    return frame;
}

// The body of a call, whose frame f is the head of the chain: its forms in
// order, the last one's value.
[[gnu::always_inline]] static inline Value eval_body(Value body, FunctionFrame* f) {
    Value result = no_value;
    for (; is_pair(body); body = cdr(body)) result = eval_operand(car(body), f);
    return result;
}

// Inline in each handler, so that the mode and the closure kind are
// constants there.
[[gnu::always_inline]] static inline Value interpreted_call(Value op, Value function, FunctionFrame* static_link,
                                                            Value captured, uint32_t arguments, uint32_t mode) {
    check_native_stack();
    FunctionFrame frame;
    event_poll();
    frame.function = op;
    frame.static_link = static_link;
    uint32_t header = payload_of(cell_of(function)->word0);
    if (mode == ARGS_FORMS && !header_rest(header) && captured == nil) {
        // The common call from eval: each argument form evaluated just
        // before its slot is pushed, the forms beyond the parameters left
        // alone.
        Value list = arguments;
        for (uint32_t i = header_required(header); i > 0; --i) {
            Value v = nil;
            if (is_pair(list)) {
                Value form = car(list);
                list = cdr(list);
                v = eval_inline(form);
            }
            push_checked(v);
        }
    } else if (mode == ARGS_VECTOR && !header_rest(header) && captured == nil) {
        // The call from native code and from send: the values copied.
        const Value* vector = reinterpret_cast<const Value*>(arguments);
        uint32_t required = header_required(header);
        reserve_lisp_stack(required);
        Value* top = lisp_stack_top;
        for (; required > 0; --required) *top++ = *vector == end_marker ? nil : *vector++;
        lisp_stack_top = top;
    } else {
        ArgumentCursor args(arguments, mode);
        push_required_and_rest(header, args);
        for (; is_pair(captured); captured = cdr(captured)) push_checked(car(captured));
    }
    push_locals(header_locals(header));
    frame.link();
    return eval_body(function_body(function), &frame);
}

Value call_lambda_with_forms(Value function, Value forms) {
    return interpreted_call(function, function, nullptr, nil, forms, ARGS_FORMS);
}

Value call_lambda_with_vector(Value function, const Value* arguments) {
    return interpreted_call(function, function, nullptr, nil, reinterpret_cast<uint32_t>(arguments), ARGS_VECTOR);
}

Value apply_lambda(Value function, uint32_t arguments, uint32_t mode, Value) {
    return interpreted_call(function, function, nullptr, nil, arguments, mode);
}

Value apply_lexical_closure(Value closure, uint32_t arguments, uint32_t mode, Value) {
    return interpreted_call(closure, cdr(closure), closure_frame(closure), nil, arguments, mode);
}

Value apply_gamma_closure(Value closure, uint32_t arguments, uint32_t mode, Value) {
    return interpreted_call(closure, car(closure), nullptr, cdr(closure), arguments, mode);
}

// A syntax function gets its argument forms unevaluated as parameter 0 and,
// with two parameters, the caller's innermost frame as parameter 1.
static Value syntax_call(Value op, Value function, Value captured, uint32_t arguments, uint32_t mode) {
    check_native_stack();
    FunctionFrame frame;
    event_poll();
    Value forms = mode == ARGS_VECTOR ? vector_to_list(reinterpret_cast<const Value*>(arguments)) : arguments;
    frame.function = op;
    uint32_t header = payload_of(cell_of(function)->word0);
    push_checked(forms);
    if (header_required(header) >= 2) {
        Value* slot = lisp_stack_top;
        push_checked(nil);
        *slot = make_plain_pointer(frame.prev);
    }
    for (; is_pair(captured); captured = cdr(captured)) push_checked(car(captured));
    for (uint32_t i = header_locals(header); i > 0; --i) push_checked(no_value);
    push_checked(end_marker);
    frame.link();
    return eval_sequence(function_body(function));
}

Value apply_syntax(Value function, uint32_t arguments, uint32_t mode, Value) {
    return syntax_call(function, function, nil, arguments, mode);
}

Value apply_closed_syntax(Value closure, uint32_t arguments, uint32_t mode, Value) {
    return syntax_call(closure, car(closure), cdr(closure), arguments, mode);
}

// Calls a native function with its n gathered arguments (the rest vector
// counted among them).
static Value call_native(NativeFunction f, uint32_t n, const Value* a) {
    switch (n) {
    case 0: return reinterpret_cast<Subr0>(f)();
    case 1: return reinterpret_cast<Subr1>(f)(a[0]);
    case 2: return reinterpret_cast<Subr2>(f)(a[0], a[1]);
    case 3: return reinterpret_cast<Subr3>(f)(a[0], a[1], a[2]);
    case 4: return reinterpret_cast<Subr4>(f)(a[0], a[1], a[2], a[3]);
    case 5: return reinterpret_cast<Subr5>(f)(a[0], a[1], a[2], a[3], a[4]);
    case 6: return reinterpret_cast<Subr6>(f)(a[0], a[1], a[2], a[3], a[4], a[5]);
    case 7: return reinterpret_cast<Subr7>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case 8: return reinterpret_cast<Subr8>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    default:
        using Subr9 = Value (*)(Value, Value, Value, Value, Value, Value, Value, Value, Value);
        return reinterpret_cast<Subr9>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    }
}

// The rest arguments of a call from eval, evaluated first to last onto the
// lisp stack and closed by end_marker; answers the vector.
static inline Value* push_rest_forms(Value list) {
    Value* rest = lisp_stack_top;
    while (is_pair(list)) {
        Value form = car(list);
        list = cdr(list);
        push_checked(eval_inline(form));
    }
    push_checked(end_marker);
    return rest;
}

// The call from eval (mode 1) of a primitive whose rest, if any, is in
// order: each form evaluated first to last, the fixed ones into native
// arguments (nil once the forms run out), the rest onto the lisp stack.
static inline Value gather_and_call(NativeFunction f, uint32_t descriptor, uint32_t n, Value list) {
    Value a[9];
    for (uint32_t i = 0; i < n; ++i) {
        Value v = nil;
        if (is_pair(list)) {
            Value form = car(list);
            list = cdr(list);
            v = eval_inline(form);
        }
        a[i] = v;
    }
    if (descriptor & DESC_VARIADIC) a[n++] = reinterpret_cast<Value>(push_rest_forms(list));
    return call_native(f, n, a);
}

Value apply_primitive(Value primitive, uint32_t arguments, uint32_t mode, Value) {
    PrimitiveFrame frame(primitive);
    frame.link();
    if (mode == ARGS_FORMS) return call_primitive_linked(primitive, arguments);
    uint32_t descriptor = primitive_descriptor(primitive);
    uint32_t n = descriptor & DESC_COUNT_MASK;
    if (n > 8) raise_error(ERR_TYPE, primitive);
    NativeFunction f = primitive_function(primitive);
    Value a[9] = {nil, nil, nil, nil, nil, nil, nil, nil, nil};
    ArgumentCursor args(arguments, mode);
    for (uint32_t i = 0; i < n && args.more(); ++i) a[i] = args.next();
    if (descriptor & DESC_VARIADIC) {
        Value* rest = lisp_stack_top;
        if (descriptor & DESC_REVERSE) {
            if (mode == ARGS_VECTOR) {
                // Skip the fixed arguments already taken.
                const Value* v = reinterpret_cast<const Value*>(arguments);
                for (uint32_t i = 0; i < n && *v != end_marker; ++i) ++v;
                push_vector_reversed(v);
            } else {
                Value list = arguments;
                for (uint32_t i = 0; i < n && is_pair(list); ++i) list = cdr(list);
                push_arguments_reversed(list, ARGS_LIST);
            }
        } else {
            while (args.more()) push_checked(args.next());
        }
        push_checked(end_marker);
        a[n] = reinterpret_cast<Value>(rest);
        ++n;
    }
    return call_native(f, n, a);
}

Value call_primitive_linked(Value primitive, Value forms) {
    uint32_t descriptor = primitive_descriptor(primitive);
    uint32_t n = descriptor & DESC_COUNT_MASK;
    NativeFunction f = primitive_function(primitive);
    if ((descriptor & (DESC_VARIADIC | DESC_REVERSE | DESC_COUNT_MASK)) == DESC_VARIADIC) {
        return reinterpret_cast<SubrRest0>(f)(push_rest_forms(forms));
    }
    if (n > 8) raise_error(ERR_TYPE, primitive);
    if (descriptor & DESC_REVERSE && descriptor & DESC_VARIADIC) {
        Value a[9] = {nil, nil, nil, nil, nil, nil, nil, nil, nil};
        Value list = forms;
        for (uint32_t i = 0; i < n && is_pair(list); ++i) {
            Value form = car(list);
            list = cdr(list);
            a[i] = eval(form);
        }
        Value* rest = lisp_stack_top;
        push_arguments_reversed(list, ARGS_FORMS);
        push_checked(end_marker);
        a[n] = reinterpret_cast<Value>(rest);
        return call_native(f, n + 1, a);
    }
    return gather_and_call(f, descriptor, n, forms);
}

Value apply_special(Value special, uint32_t arguments, uint32_t mode, Value) {
    PrimitiveFrame frame(special);
    Value forms = mode == ARGS_VECTOR ? vector_to_list(reinterpret_cast<const Value*>(arguments)) : arguments;
    frame.link();
    return reinterpret_cast<SpecialFunction>(primitive_function(special))(forms);
}

}  // namespace tolvar
