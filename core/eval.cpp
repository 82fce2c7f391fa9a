// Evaluation and the apply table.
#include "core/eval.h"

#include "core/current_object.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/symbols.h"

namespace tolvar {

static Value apply_not_a_function(Value function, uint32_t, uint32_t, Value form) {
    raise_error(ERR_NOT_A_FUNCTION, form == nil ? function : form);
}

ApplyHandler apply_table[64] = {
#define NF apply_not_a_function
    NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF,
    NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF,
    NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF,
    NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF, NF,
#undef NF
};

bool symbol_bound(Value symbol) { return symbol_global_value(symbol) != no_value; }
Value symbol_value(Value symbol) { return symbol_global_value(symbol); }
void set_symbol_value(Value symbol, Value value) { set_symbol_global_value(symbol, value); }

Value eval_symbol(Value symbol) {
    if (!symbol_bound(symbol)) raise_error(ERR_UNBOUND, symbol);
    return symbol_value(symbol);
}

Value eval(Value v) {
    switch (tag_of(v)) {
    case T_SYMBOL: return eval_symbol(v);
    case T_LIST:
        if (v == nil) return nil;
        {
            Value op = eval(car(v));
            return apply_by_tag(op, cdr(v), ARGS_FORMS, v);
        }
    default: return v;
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
    return apply_by_tag(function, reinterpret_cast<uint32_t>(arguments), ARGS_VECTOR, form);
}

Value apply_value_list(Value function, Value list) {
    Value form = nil;
    if (is_symbol(function)) {
        form = function;
        function = symbol_value(function);
    }
    return apply_by_tag(function, list, ARGS_LIST, form);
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

Value send_to_object_vector(Value receiver, Value selector, const Value* arguments) {
    Value saved = self;
    set_current_object(is_symbol(receiver) ? eval_symbol(receiver) : receiver);
    try {
        Value result = apply_value_vector(selector, arguments);
        set_current_object(saved);
        return result;
    } catch (...) {
        set_current_object(saved);
        throw;
    }
}

Value send_to_object_protected_vector(Value receiver, Value selector, const Value* arguments) {
    try {
        return send_to_object_vector(receiver, selector, arguments);
    } catch (const thrower&) {
        return no_value;
    }
}

}  // namespace tolvar
