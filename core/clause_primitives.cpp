#include "core/clause_primitives.h"

#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/form_compiler.h"
#include "core/library_services.h"
#include "core/modules.h"
#include "core/registration.h"
#include "core/solver.h"
#include "core/symbols.h"

namespace tolvar {

// ((name . argument terms) goal...): the clause is compiled from
// (new-clause argument terms goal...), takes the name in its head and goes
// in front of the name's clauses. A clause is never defined inside an
// object, and nothing is recorded for the name before that is known.
static Value define_clause(Value definition) {
    if (self != no_current_object) raise_error_message("can not define clause inside an object");
    Value head = form_first(definition);
    Value name = form_first(head);
    if (!is_symbol(name)) raise_error(ERR_TYPE, head);
    Value clause = eval(cons(sym_new_clause, cons(form_rest(head), form_rest(definition))));
    set_car_raw(car(cdr(clause)), name);
    library_services.prolog_clause_selector(name);
    Value old = symbol_value(name);
    Value clauses = tag_of(old) == T_PREDICATE ? make_value(T_LIST, payload_of(old)) : nil;
    set_symbol_value(name, make_value(T_PREDICATE, payload_of(cons(clause, clauses))));
    return name;
}

static Value s_defclause(Value forms) { return define_clause(forms); }

static Value p_asserte(Value definition) { return define_clause(definition); }

static Value p_clause_p(Value v) { return truth(tag_of(v) == T_PREDICATE); }

static Value p_logvar_p(Value v) { return truth(tag_of(v) == T_VARIABLE); }

// free: the variable, followed through its bindings, ends unbound.
static Value s_free(Value forms) {
    Value x = form_first(forms);
    if (!is_variable(x)) return truth(eval(x) == no_value);
    Value env = nil;
    FunctionFrame* f = frame_chain_head->function_frame;
    Value* slot = frame_slot(x, f);
    BindingPath path;
    while (is_molecule(*slot)) {
        Value term = car(*slot);
        env = cdr(*slot);
        if (!is_variable(term)) return nil;
        path.step(term);
        slot = frame_slot(term, environment_frame(env));
    }
    return truth(*slot == no_value);
}

// free?: the variable's own slot is unbound.
static Value s_free_p(Value forms) {
    Value x = form_first(forms);
    if (!is_variable(x)) return truth(eval(x) == no_value);
    return truth(*frame_slot(x, frame_chain_head->function_frame) == no_value);
}

void prolog_module_init() {
    reset_clause_cells();
    sym_cut = define_global("cut", no_value);
    sym_clause = define_global("clause", no_value);
    define_global("new-clause", no_value);
    register_special("defclause", s_defclause);
    register_subr1("asserte", p_asserte);
    register_subr1("clause?", p_clause_p);
    register_subr1("logvar?", p_logvar_p);
    register_special("free", s_free);
    register_special("free?", s_free_p);
}

}  // namespace tolvar
