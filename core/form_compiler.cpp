// Lexical addresses. The compile environment is a list of entries, newest
// first, each (name . (depth . index)) with the absolute nesting depth of
// the function that owns the slot; a variable's address holds its depth
// relative to the function that uses it.
#include "core/form_compiler.h"

#include "core/errors.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/function_header.h"
#include "core/list_builder.h"
#include "core/memory.h"
#include "core/modules.h"
#include "core/symbols.h"

namespace tolvar {

Value sym_lambda = nil, sym_syntax = nil, sym_gamma = nil, sym_syntax_gamma = nil, sym_new_clause = nil;

// The largest relative depth referred to in the function being compiled.
static int32_t max_free_depth = 0;

static bool is_variable(Value v) { return tag_of(v) == T_VARIABLE; }
static Value variable_name(Value v) { return cdr(v); }
static void set_address(Value variable, uint32_t depth, uint32_t index) {
    cell_of(variable)->word0 = make_fixnum(static_cast<int32_t>(make_lexical_address(depth, index)));
}

static bool is_function_value(Value v) {
    switch (tag_of(v)) {
    case T_FUNCTION: case T_GAMMA: case T_SYNTAX: case T_SYNTAX_GAMMA: return true;
    default: return false;
    }
}

static uint32_t entry_depth(Value entry) { return static_cast<uint32_t>(fixnum_payload(car(cdr(entry)))); }
static uint32_t entry_index(Value entry) { return static_cast<uint32_t>(fixnum_payload(cdr(cdr(entry)))); }

static Value add_entry(Value name, uint32_t depth, uint32_t index, Value env) {
    Value place = cons(make_fixnum(static_cast<int32_t>(depth)), make_fixnum(static_cast<int32_t>(index)));
    return cons(cons(name, place), env);
}

static uint32_t next_local_index(uint32_t depth, Value env) {
    if (env == nil || entry_depth(car(env)) != depth) return 0;
    return entry_index(car(env)) + 1;
}

static Value compile_form(Value x, uint32_t depth, Value env);

static Value compile_variable(Value x, uint32_t depth, Value env) {
    Value name = variable_name(x);
    for (Value e = env; is_pair(e); e = cdr(e)) {
        Value entry = car(e);
        if (car(entry) != name) continue;
        uint32_t relative = depth - entry_depth(entry);
        if (static_cast<int32_t>(relative) > max_free_depth) max_free_depth = static_cast<int32_t>(relative);
        set_address(x, relative, entry_index(entry));
        return env;
    }
    uint32_t index = next_local_index(depth, env);
    set_address(x, 0, index);
    return add_entry(name, depth, index, env);
}

// Walks the elements of a list with a running environment; nested function
// forms are replaced by their compiled values.
static Value compile_elements(Value list, uint32_t depth, Value env) {
    for (Value cell = list; is_pair(cell); cell = cdr(cell)) {
        Value r = compile_form(car(cell), depth, env);
        if (is_function_value(r)) set_car_raw(cell, r);
        else env = r;
        Value tail = cdr(cell);
        if (tail != nil && tag_of(tail) != T_LIST) {
            r = compile_form(tail, depth, env);
            if (is_function_value(r)) set_cdr_raw(cell, r);
            else env = r;
            break;
        }
    }
    return env;
}

struct Parameters {
    Value env;
    uint32_t required = 0;
    uint32_t rest = 0;
    uint32_t next_index = 0;
};

// A parameter that is not a variable takes its slot without a name.
static void number_one(Value p, uint32_t depth, Parameters& out) {
    if (out.next_index > MAX_SLOT_INDEX) raise_error(ERR_TYPE, p);
    Value name = end_marker;
    if (is_variable(p)) {
        set_address(p, 0, out.next_index);
        name = variable_name(p);
    }
    out.env = add_entry(name, depth, out.next_index, out.env);
    ++out.next_index;
}

static Parameters number_parameters(Value params, uint32_t depth, Value env) {
    Parameters out;
    out.env = env;
    Value p = params;
    for (; is_pair(p); p = cdr(p)) {
        number_one(car(p), depth, out);
        ++out.required;
    }
    if (is_variable(p)) {
        number_one(p, depth, out);
        out.rest = 1;
    }
    if (out.required > MAX_REQUIRED) raise_error(ERR_TYPE, params);
    return out;
}

static uint32_t check_depth(uint32_t depth, Value form) {
    if (depth > MAX_DEPTH) raise_error(ERR_TYPE, form);
    return depth;
}

static Value compile_lambda(Value form, uint32_t depth, Value env, uint32_t tag) {
    int32_t saved = max_free_depth;
    max_free_depth = 0;
    Value head = form_first(form), params = form_first(form_rest(form)), body = form_rest(form_rest(form));
    uint32_t inner = check_depth(depth + 1, form);
    Parameters p = number_parameters(params, inner, env);
    Value body_env = compile_elements(body, inner, p.env);
    uint32_t total = next_local_index(inner, body_env);
    uint32_t locals = total - p.required - p.rest;
    if (locals > MAX_LOCALS) raise_error(ERR_TYPE, form);
    uint32_t header = make_function_header(p.required, max_free_depth != 0, p.rest, 0, locals);
    Value source = cons(cons(head, params), body);
    Value function = make_value(tag, payload_of(cons(make_fixnum(static_cast<int32_t>(header)), source)));
    max_free_depth = max_free_depth - 1 > saved ? max_free_depth - 1 : saved;
    return function;
}

static Value captured_variable(Value element) { return is_pair(element) ? car(element) : element; }

static void compile_captured_inits(Value captured, uint32_t depth, Value env) {
    for (Value c = captured; is_pair(c); c = cdr(c)) {
        Value element = car(c);
        Value r;
        if (is_pair(element)) {
            Value init_cell = form_rest(element);
            if (!is_pair(init_cell)) continue;
            r = compile_form(car(init_cell), depth, env);
            if (is_function_value(r)) {
                set_car_raw(init_cell, r);
                continue;
            }
        } else if (is_variable(element)) {
            r = compile_variable(element, depth, env);
        } else {
            continue;
        }
        // A variable that no enclosing function defines.
        if (r != env) raise_error(ERR_TYPE, captured);
    }
}

static Value compile_gamma(Value form, uint32_t depth, Value env, uint32_t tag) {
    Value head = form_first(form), params = form_first(form_rest(form)), captured = form_first(form_rest(form_rest(form)));
    Value body = form_rest(form_rest(form_rest(form)));
    compile_captured_inits(captured, depth, env);
    Parameters p = number_parameters(params, 0, nil);
    uint32_t ncap = 0;
    for (Value c = captured; is_pair(c); c = cdr(c)) {
        Value variable = captured_variable(car(c));
        Value name = is_variable(variable) ? variable_name(variable) : end_marker;
        p.env = add_entry(name, 0, p.next_index++, p.env);
        ++ncap;
    }
    if (ncap > MAX_CAPTURED) raise_error(ERR_TYPE, captured);
    Value body_env = compile_elements(body, 0, p.env);
    uint32_t total = next_local_index(0, body_env);
    uint32_t locals = total - p.required - p.rest - ncap;
    if (locals > MAX_LOCALS) raise_error(ERR_TYPE, form);
    uint32_t header = make_function_header(p.required, false, p.rest, ncap, locals);
    Value source = cons(cons(head, cons(params, captured)), body);
    return make_value(tag, payload_of(cons(make_fixnum(static_cast<int32_t>(header)), source)));
}

// The clause format of the Prolog engine: (nvars (new-clause . arguments) . body).
static Value compile_new_clause(Value form, uint32_t depth, Value env) {
    uint32_t inner = check_depth(depth + 1, form);
    Value clause_env = compile_elements(form_rest(form), inner, env);
    uint32_t nvars = next_local_index(inner, clause_env);
    Value arguments = form_first(form_rest(form)), body = form_rest(form_rest(form));
    return cons(make_fixnum(static_cast<int32_t>(nvars)), cons(cons(form_first(form), arguments), body));
}

static Value compile_list(Value form, uint32_t depth, Value env) {
    Value head = car(form);
    if (head == sym_lambda) return compile_lambda(form, depth, env, T_FUNCTION);
    if (head == sym_syntax) return compile_lambda(form, depth, env, T_SYNTAX);
    if (head == sym_gamma) return compile_gamma(form, depth, env, T_GAMMA);
    if (head == sym_syntax_gamma) return compile_gamma(form, depth, env, T_SYNTAX_GAMMA);
    if (head == sym_new_clause) {
        // A clause nested in another form numbers its own variables; the
        // enclosing walk goes on with its own environment.
        compile_new_clause(form, depth, env);
        return env;
    }
    return compile_elements(form, depth, env);
}

static Value compile_form(Value x, uint32_t depth, Value env) {
    if (is_variable(x)) return compile_variable(x, depth, env);
    if (is_pair(x)) return compile_list(x, depth, env);
    return env;
}

Value compile_lexical(Value form) {
    if (is_pair(form) && car(form) == sym_new_clause) return compile_new_clause(form, 0, nil);
    return compile_form(form, 0, nil);
}

Value eval_function_value(Value function) {
    FunctionFrame* f = frame_chain_head ? frame_chain_head->function_frame : nullptr;
    if (!f || !header_closure(payload_of(cell_of(function)->word0))) return function;
    Value box = make_box(T_LONG, RAW_WORD_HEADER | f->serial, reinterpret_cast<uint32_t>(f));
    return make_value(T_LEXICAL, payload_of(cons(box, function)));
}

Value function_captured_list(Value gamma) { return cdr(cdr(car(function_source(gamma)))); }

Value captured_values(Value captured) {
    ListBuilder values;
    for (Value c = captured; is_pair(c); c = cdr(c)) {
        Value element = car(c);
        values.add(is_pair(element) ? eval(form_first(form_rest(element))) : eval_variable(element));
    }
    return values.list();
}

void compiler_module_init() {
    sym_lambda = define_global("lambda", no_value);
    sym_gamma = define_global("gamma", no_value);
    sym_syntax = define_global("syntax", no_value);
    sym_syntax_gamma = define_global("syntax-gamma", no_value);
    sym_new_clause = define_global("new-clause", no_value);
}

}  // namespace tolvar
