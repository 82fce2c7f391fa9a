// The special forms the evaluator handles itself: each is a special-form
// word, a PrimitiveCell with a tag of its own between 32 and 54, whose
// handler receives the unevaluated rest of the form.
#include "core/special_forms.h"

#include <cstring>

#include "core/calls.h"
#include "core/equivalence.h"
#include "core/errors.h"
#include "core/eval_inline.h"
#include "core/event_poll.h"
#include "core/form_compiler.h"
#include "core/frames.h"
#include "core/modules.h"
#include "core/registration.h"
#include "core/send.h"
#include "core/symbols.h"

namespace tolvar {

Value sym_else = nil, sym_arrow = nil, sym_unquote = nil, sym_unquote_splicing = nil;
Value sym_name = nil, sym_destroy = nil, sym_stop = nil;
static Value sym_let = nil;

// The rest of the form as a list of forms: in mode 2 the argument vector.
static Value forms_of(uint32_t arguments, uint32_t mode) {
    return mode == ARGS_VECTOR ? vector_to_list(reinterpret_cast<const Value*>(arguments)) : arguments;
}

static Value eval_quote(Value, uint32_t args, uint32_t mode, Value) {
    if (mode == ARGS_VECTOR) {
        const Value* v = reinterpret_cast<const Value*>(args);
        return *v == end_marker ? nil : *v;
    }
    return form_first(args);
}

Value eval_if(Value, uint32_t args, uint32_t mode, Value) {
    Value forms = forms_of(args, mode);
    if (eval(form_first(forms)) != nil) return eval(form_first(form_rest(forms)));
    return eval_sequence(form_rest(form_rest(forms)));
}

static Value eval_when(Value, uint32_t args, uint32_t mode, Value) {
    Value forms = forms_of(args, mode);
    if (eval(form_first(forms)) == nil) return nil;
    return eval_sequence(form_rest(forms));
}

static Value eval_cond(Value, uint32_t args, uint32_t mode, Value) {
    for (Value clauses = forms_of(args, mode); is_pair(clauses); clauses = cdr(clauses)) {
        Value clause = car(clauses);
        Value test = form_first(clause);
        Value value = test == sym_else ? t_object : eval(test);
        if (value == nil) continue;
        Value body = form_rest(clause);
        if (body == nil) return value;
        if (form_first(body) == sym_arrow) {
            // A symbol receiver is applied by its value relative to self,
            // with no boundness test, so a method only one class defines is
            // found from anywhere. Any other receiver is evaluated, so that
            // a lambda or a gamma closes over the current call.
            Value receiver = form_first(form_rest(body));
            if (!is_symbol(receiver)) receiver = eval(receiver);
            return apply_value(receiver, value);
        }
        return eval_sequence(body);
    }
    return no_value;
}

static Value eval_set(Value, uint32_t args, uint32_t mode, Value) {
    Value forms = forms_of(args, mode);
    Value target = form_first(forms);
    switch (tag_of(target)) {
    case T_VARIABLE: {
        Value v = eval_inline(form_first(form_rest(forms)));
        *lexical_slot_inline(target) = v;
        return v;
    }
    case T_SYMBOL: {
        Value v = eval(form_first(form_rest(forms)));
        set_symbol_value(target, v);
        return v;
    }
    default: raise_error(ERR_TYPE, target);
    }
}

// The whole form to compile: in mode 2 it is rebuilt from the head symbol
// and the argument vector.
static Value whole_form(Value head, uint32_t args, uint32_t mode, Value form) {
    if (mode != ARGS_VECTOR && is_pair(form)) return form;
    return cons(head, forms_of(args, mode));
}

static Value eval_new_clause(Value, uint32_t args, uint32_t mode, Value form) {
    return compile_lexical(whole_form(sym_new_clause, args, mode, form));
}

static Value eval_case(Value, uint32_t args, uint32_t mode, Value) {
    Value forms = forms_of(args, mode);
    Value key = eval(form_first(forms));
    for (Value clauses = form_rest(forms); is_pair(clauses); clauses = cdr(clauses)) {
        Value clause = car(clauses);
        Value keys = form_first(clause);
        bool match = false;
        if (is_pair(keys)) {
            for (Value k = keys; is_pair(k) && !match; k = cdr(k)) match = values_eqv(car(k), key);
        } else {
            match = values_eqv(keys, key) || keys == sym_t || keys == sym_else;
        }
        if (match) return eval_sequence(form_rest(clause));
    }
    return no_value;
}

static Value eval_repeat(Value, uint32_t args, uint32_t mode, Value) {
    Value forms = forms_of(args, mode);
    uint32_t n = value_to_ulong(eval(form_first(forms)));
    Value body = form_rest(forms);
    for (uint32_t i = 0; i < n; ++i) eval_each(body);
    return no_value;
}

static Value eval_until(Value, uint32_t args, uint32_t mode, Value) {
    Value forms = forms_of(args, mode);
    Value test = form_first(forms), body = form_rest(forms);
    do {
        event_poll();
        eval_each(body);
    } while (eval(test) == nil);
    return no_value;
}

static Value eval_while(Value, uint32_t args, uint32_t mode, Value) {
    Value forms = forms_of(args, mode);
    Value test = form_first(forms), body = form_rest(forms);
    while (eval(test) != nil) {
        event_poll();
        eval_each(body);
    }
    return no_value;
}

static Value eval_begin(Value, uint32_t args, uint32_t mode, Value) { return eval_sequence(forms_of(args, mode)); }

static Value eval_or(Value, uint32_t args, uint32_t mode, Value) {
    for (Value forms = forms_of(args, mode); is_pair(forms); forms = cdr(forms)) {
        Value v = eval(car(forms));
        if (v != nil) return v;
    }
    return nil;
}

static Value eval_and(Value, uint32_t args, uint32_t mode, Value) {
    Value result = t_object;
    for (Value forms = forms_of(args, mode); is_pair(forms); forms = cdr(forms)) {
        result = eval(car(forms));
        if (result == nil) return nil;
    }
    return result;
}

static Value eval_lambda(Value, uint32_t args, uint32_t mode, Value form) {
    return compile_lexical(whole_form(sym_lambda, args, mode, form));
}

static Value eval_syntax(Value, uint32_t args, uint32_t mode, Value form) {
    return compile_lexical(whole_form(sym_syntax, args, mode, form));
}

static Value eval_gamma_form(Value, uint32_t args, uint32_t mode, Value form) {
    return eval(compile_lexical(whole_form(sym_gamma, args, mode, form)));
}

static Value eval_syntax_gamma_form(Value, uint32_t args, uint32_t mode, Value form) {
    return eval(compile_lexical(whole_form(sym_syntax_gamma, args, mode, form)));
}

// Each binding's value is stored before the next init is evaluated, so
// every init sees the variables bound before it.
Value eval_binding_init(Value binding) {
    Value init = form_rest(binding);
    return is_pair(init) ? eval(car(init)) : no_value;
}

void store_binding(Value binding, Value value) {
    Value variable = form_first(binding);
    if (tag_of(variable) == T_VARIABLE) *lexical_slot_address(variable, frame_chain_head) = value;
    else if (tag_of(variable) == T_SYMBOL) set_symbol_value(variable, value);
    else raise_error(ERR_TYPE, binding);
}

static Value eval_let(Value, uint32_t args, uint32_t mode, Value form) {
    Value forms = forms_of(args, mode);
    // At top level no function owns slots for the variables: the form runs
    // as the body of a function of its own, to which the form compiler gives
    // them, so each variable has a slot and the lisp stack is left alone.
    if (frame_chain_head->function_frame == bottom_frame) {
        Value whole = mode != ARGS_VECTOR && is_pair(form) ? form : cons(sym_let, forms);
        return apply_value(compile_lexical(cons(sym_lambda, cons(nil, cons(whole, nil)))));
    }
    for (Value bindings = form_first(forms); is_pair(bindings); bindings = cdr(bindings)) {
        store_binding(car(bindings), eval_binding_init(car(bindings)));
    }
    return eval_sequence(form_rest(forms));
}

// The recorded list ((symbol . old value) ...) grows as each binding is
// made, so that a failing init still restores the bindings before it.
static void fluid_let_restore(uint32_t recorded) {
    for (Value r = recorded; is_pair(r); r = cdr(r)) set_symbol_value(car(car(r)), cdr(car(r)));
}

static Value eval_fluid_let(Value, uint32_t args, uint32_t mode, Value) {
    Value forms = forms_of(args, mode);
    CleanupFrame frame;
    frame.cleanup_function = fluid_let_restore;
    frame.cleanup_argument = nil;
    frame.link();
    for (Value bindings = form_first(forms); is_pair(bindings); bindings = cdr(bindings)) {
        Value binding = car(bindings);
        Value symbol = form_first(binding);
        if (!is_symbol(symbol)) raise_error(ERR_TYPE, binding);
        Value old = symbol_value(symbol);
        Value init = form_rest(binding);
        Value v = is_pair(init) ? eval(car(init)) : no_value;
        frame.cleanup_argument = cons(cons(symbol, old), frame.cleanup_argument);
        set_symbol_value(symbol, v);
    }
    Value result = eval_sequence(form_rest(forms));
    frame.run();
    return result;
}

// The special forms: each name, its tag and the handler of that tag. let*
// and letrec share let's tag.
struct SpecialForm {
    const char* name;
    uint32_t tag;
    ApplyHandler handler;
};

static const SpecialForm special_forms[] = {
    {"quote", FORM_QUOTE, eval_quote},
    {"if", FORM_IF, eval_if},
    {"when", FORM_WHEN, eval_when},
    {"cond", FORM_COND, eval_cond},
    {"set!", FORM_SET, eval_set},
    {"new-clause", FORM_NEW_CLAUSE, eval_new_clause},
    {"case", FORM_CASE, eval_case},
    {"repeat", FORM_REPEAT, eval_repeat},
    {"until", FORM_UNTIL, eval_until},
    {"while", FORM_WHILE, eval_while},
    {"begin", FORM_BEGIN, eval_begin},
    {"let", FORM_LET, eval_let},
    {"let*", FORM_LET, eval_let},
    {"letrec", FORM_LET, eval_let},
    {"fluid-let", FORM_FLUID_LET, eval_fluid_let},
    {"or", FORM_OR, eval_or},
    {"and", FORM_AND, eval_and},
    {"lambda", FORM_LAMBDA, eval_lambda},
    {"send", FORM_SEND, eval_send},
    {"gamma", FORM_GAMMA, eval_gamma_form},
    {"syntax", FORM_SYNTAX, eval_syntax},
    {"syntax-gamma", FORM_SYNTAX_GAMMA, eval_syntax_gamma_form},
};

ApplyHandler special_form_handler(uint32_t tag) {
    for (const SpecialForm& f : special_forms) {
        if (f.tag == tag) return f.handler;
    }
    return nullptr;
}

void eval_module_init() {
    sym_unquote = define_global("unquote", no_value);
    sym_unquote_splicing = define_global("unquote-splicing", no_value);
    sym_else = define_global("else", no_value);
    sym_name = define_global("name", no_value);
    sym_arrow = define_global("=>", no_value);
    sym_toplevel = define_global("toplevel", no_value);
    sym_cancel = define_global("cancel", no_value);
    sym_stop = define_global("stop", no_value);
    sym_destroy = define_global("destroy", no_value);
    for (const SpecialForm& f : special_forms) register_primitive(f.name, nullptr, 0, f.tag);
    sym_let = find_symbol("let");
    register_evaluator_primitives();
}

}  // namespace tolvar
