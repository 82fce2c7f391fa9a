// Unification. Lists are walked along the cdr without recursion; only cars
// that are both lists recurse, each level checked against the native stack.
#include "core/unification.h"

#include "core/library_services.h"
#include "core/native_stack.h"

namespace tolvar {

namespace {

// Two dereferenced terms, not both lists.
bool atomic_unify(Value a, Value b) {
    if (a == b) return true;
    if (is_immediate(a) && is_immediate(b)) return false;
    if (is_pair(a) || is_pair(b)) return false;
    return library_services.prolog_atoms_equal(a, b);
}

class Unifier {
public:
    explicit Unifier(ClauseEnvironment* clause)
        : clause_(clause), own_slots_(clause ? clause->frame->slot_base : lisp_stack_top) {}

    bool unify(Value a, Value ea, Value b, Value eb) {
        for (;;) {
            Outcome outcome = settle(a, ea, b, eb);
            if (outcome != BOTH_LISTS) return outcome == UNIFIED;
            // The cars, then along the cdrs: only cars that are both lists
            // take a level of recursion.
            uint32_t hops = path_.hops();
            Value car_a = car(a), car_ea = ea, car_b = car(b), car_eb = eb;
            outcome = settle(car_a, car_ea, car_b, car_eb);
            if (outcome == FAILED) return false;
            if (outcome == BOTH_LISTS) {
                check_native_stack();
                if (!unify(car_a, car_ea, car_b, car_eb)) return false;
            }
            path_.rewind(hops);
            a = cdr(a);
            b = cdr(b);
        }
    }

private:
    enum Outcome { UNIFIED, FAILED, BOTH_LISTS };

    // Dereferences both terms and unifies them, unless both are lists (and
    // not one list read in one environment): those are left dereferenced.
    [[gnu::always_inline]] Outcome settle(Value& a, Value& ea, Value& b, Value& eb) {
        Value via_a = 0, via_b = 0;
        Value* slot_a = dereference(a, ea, path_, clause_, &via_a);
        Value* slot_b = dereference(b, eb, path_, clause_, &via_b);
        if (slot_b) {
            if (slot_a != slot_b) bind(slot_b, a, ea, via_a);
            return UNIFIED;
        }
        if (slot_a) {
            bind(slot_a, b, eb, via_b);
            return UNIFIED;
        }
        if (a == b && (!is_pair(a) || ea == eb)) return UNIFIED;
        if (!is_pair(a) || !is_pair(b)) return atomic_unify(a, b) ? UNIFIED : FAILED;
        return BOTH_LISTS;
    }

    // The slot takes the dereferenced term: a Molecule for a list or an
    // unbound variable (the one the term was found through, when there is
    // one), the term itself otherwise.
    [[gnu::always_inline]] void bind(Value* slot, Value term, Value env, Value via) {
        if (slot < own_slots_) trail_slot(slot);
        if (is_pair(term) || is_variable(term)) {
            if (via) {
                term = via;
            } else {
                if (env == CLAUSE_ENVIRONMENT) env = clause_->value();
                term = make_molecule(term, env);
            }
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
