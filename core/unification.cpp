// Unification. Lists are walked along the cdr without recursion; only the
// cars recurse, each level checked against the native stack.
#include "core/unification.h"

#include "core/library_services.h"
#include "core/native_stack.h"

namespace tolvar {

namespace {

// Tags whose different words are never equal?.
bool is_immediate(Value v) {
    uint32_t tag = tag_of(v);
    return tag == T_INTEGER || tag == T_SYMBOL || tag == T_NO_VALUE || (tag == T_LIST && v == nil);
}

class Unifier {
public:
    explicit Unifier(ClauseEnvironment* clause)
        : clause_(clause), own_slots_(clause ? clause->frame->slot_base : lisp_stack_top) {}

    bool unify(Value a, Value ea, Value b, Value eb) {
        for (;;) {
            Value* slot_a = dereference(a, ea, path_, clause_);
            Value* slot_b = dereference(b, eb, path_, clause_);
            if (slot_b) {
                if (slot_a != slot_b) bind(slot_b, a, ea);
                return true;
            }
            if (slot_a) {
                bind(slot_a, b, eb);
                return true;
            }
            if (a == b && (!is_pair(a) || ea == eb)) return true;
            if (!is_pair(a) || !is_pair(b)) {
                if (a == b) return true;
                if (is_immediate(a) && is_immediate(b)) return false;
                if (is_pair(a) || is_pair(b)) return false;
                return library_services.prolog_atoms_equal(a, b);
            }
            check_native_stack();
            uint32_t hops = path_.hops();
            if (!unify(car(a), ea, car(b), eb)) return false;
            path_.rewind(hops);
            a = cdr(a);
            b = cdr(b);
        }
    }

private:
    // The slot takes the dereferenced term: a Molecule for a list or an
    // unbound variable, the term itself otherwise.
    void bind(Value* slot, Value term, Value env) {
        if (slot < own_slots_) trail_slot(slot);
        if (is_pair(term) || is_variable(term)) {
            if (env == CLAUSE_ENVIRONMENT) env = clause_->value();
            term = make_molecule(term, env);
        }
        *slot = term;
    }

    ClauseEnvironment* clause_;
    Value* own_slots_;
    BindingPath path_;
};

}  // namespace

bool prolog_unify(Value a, Value ea, Value b, Value eb, ClauseEnvironment* clause) {
    return Unifier(clause).unify(a, ea, b, eb);
}

}  // namespace tolvar
