// Instantiation copies lists along the cdr without recursion; the cars
// recurse, each level checked against the native stack.
#include "core/instantiation.h"

#include "core/eval.h"
#include "core/native_stack.h"

namespace tolvar {

namespace {

class Instantiator {
public:
    Value copy(Value term, Value env) {
        if (dereference(term, env, path_, nullptr)) return no_value;
        if (!is_pair(term)) return term;
        check_native_stack();
        uint32_t hops = path_.hops();
        Value head = cons(element(car(term), env), nil);
        Value last = head;
        for (;;) {
            term = cdr(term);
            if (dereference(term, env, path_, nullptr)) {
                set_cdr_raw(last, no_value);
                break;
            }
            if (!is_pair(term)) {
                set_cdr_raw(last, term);
                break;
            }
            Value cell = cons(element(car(term), env), nil);
            set_cdr_raw(last, cell);
            last = cell;
        }
        path_.rewind(hops);
        return head;
    }

private:
    // A car, copied on a path that goes on from the list's own.
    Value element(Value term, Value env) {
        uint32_t hops = path_.hops();
        Value v = copy(term, env);
        path_.rewind(hops);
        return v;
    }

    BindingPath path_;
};

void instantiate_walk(Value term, FunctionFrame* frame) {
    for (;;) {
        if (is_variable(term)) {
            Value* slot = frame_slot(term, frame);
            if (is_molecule(*slot)) *slot = prolog_instantiate(car(*slot), cdr(*slot));
            return;
        }
        if (!is_pair(term)) return;
        check_native_stack();
        instantiate_walk(car(term), frame);
        term = cdr(term);
    }
}

}  // namespace

Value prolog_instantiate(Value term, Value env) { return Instantiator().copy(term, env); }

Value prolog_instantiate_molecule(Value molecule) { return prolog_instantiate(car(molecule), cdr(molecule)); }

void instantiate_variables_of(Value term, Value env) { instantiate_walk(term, environment_frame(env)); }

}  // namespace tolvar
