// Unification. Lists are walked along the cdr without recursion; only cars
// that are both lists recurse, each level checked against the native stack.
// The clause side of a clause try has a walk of its own (clause_step), which
// needs no following for the clause's fresh variables, its lists and its
// atomic terms; everything else takes the general walk (settle).
//
// The count of bindings passed on the current path (BindingPath's rule)
// travels by value: a car's walk starts from its list's count and is
// forgotten after it, a cdr's adds to its list's.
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

// What one unification reads at every step; no unification runs inside
// another (none evaluates).
struct Unification {
    ClauseEnvironment* clause;
    // Slots from here up need no trail record: with a clause, its frame's
    // slots, which unbound_clause_slot indexes.
    Value* own_slots;
    uint32_t hop_limit;
};
Unification u;

// A variable of an outer depth, or read where no frame is.
[[gnu::noinline]] Value* outer_slot(Value variable, Value env) {
    return frame_slot(variable, frame_of(env, u.clause));
}

[[gnu::noinline, noreturn]] void refuse_cycle(Value variable) { raise_error(ERR_TYPE, variable); }

// As dereference, with the count of bindings passed in hops.
[[gnu::always_inline]] inline Value* follow(Value& term, Value& env, Value& via, uint32_t& hops) {
    Value t = term;
    if (!is_variable(t)) return nullptr;
    Value e = env;
    Value* slot;
    for (;;) {
        uint32_t address = variable_address(t);
        FunctionFrame* f = e == CLAUSE_ENVIRONMENT ? u.clause->frame : environment_frame(e);
        if (address_depth(address) == 0 && f) slot = f->slot_base + address_index(address);
        else slot = outer_slot(t, e);
        Value v = *slot;
        if (v == no_value) break;
        if (++hops > u.hop_limit) refuse_cycle(t);
        if (is_molecule(v)) {
            t = molecule_term(v);
            e = molecule_env(v);
            via = v;
        } else {
            t = v;
        }
        if (!is_variable(t)) {
            slot = nullptr;
            break;
        }
    }
    term = t;
    env = e;
    return slot;
}

// The slot takes the dereferenced term: a Molecule for a list or an
// unbound variable (the one the term was found through, when there is
// one), the term itself otherwise.
[[gnu::always_inline]] inline void bind(Value* slot, Value term, Value env, Value via) {
    if (slot < u.own_slots) trail_slot(slot);
    if (is_pair(term) || is_variable(term)) {
        if (via) {
            term = via;
        } else {
            if (env == CLAUSE_ENVIRONMENT) env = u.clause->value();
            term = make_clause_cell(T_MOLECULE, term, env);
        }
    }
    *slot = term;
}

enum Outcome { UNIFIED, FAILED, BOTH_LISTS };

// Dereferences both terms and unifies them, unless both are lists (and not
// one list read in one environment): those are left dereferenced.
[[gnu::always_inline]] inline Outcome settle(Value& a, Value& ea, Value& b, Value& eb, uint32_t& hops) {
    Value via_a = 0, via_b = 0;
    Value* slot_a = follow(a, ea, via_a, hops);
    Value* slot_b = follow(b, eb, via_b, hops);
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

bool unify_lists(Value a, Value ea, Value b, Value eb, uint32_t hops);

// An element of a list, on a path that goes on from the list's.
[[gnu::always_inline]] inline bool unify_element(Value a, Value ea, Value b, Value eb, uint32_t hops) {
    Outcome outcome = settle(a, ea, b, eb, hops);
    if (outcome == BOTH_LISTS) {
        check_native_stack();
        return unify_lists(a, ea, b, eb, hops);
    }
    return outcome == UNIFIED;
}

// Two dereferenced lists: the cars, then along the cdrs.
bool unify_lists(Value a, Value ea, Value b, Value eb, uint32_t hops) {
    for (;;) {
        if (!unify_element(pair_car(a), ea, pair_car(b), eb, hops)) return false;
        a = pair_cdr(a);
        b = pair_cdr(b);
        Outcome outcome = settle(a, ea, b, eb, hops);
        if (outcome != BOTH_LISTS) return outcome == UNIFIED;
    }
}

// The clause being tried against the goal: a, a term of the clause read in
// its own frame, b read in another environment. Each step is settle's, with
// the clause side's walk cut short: a variable of the clause still unbound
// (as each is where it first occurs) is its own slot at once, and a list or
// an atomic term needs no walk; a bound one goes the general way.

// A variable of the clause still unbound: its slot; null otherwise.
[[gnu::always_inline]] inline Value* unbound_clause_slot(Value variable) {
    uint32_t address = variable_address(variable);
    if (address_depth(address) != 0) return nullptr;
    Value* slot = u.own_slots + address_index(address);
    return *slot == no_value ? slot : nullptr;
}

// a is not a variable, or is the unbound variable of slot_a; b has been
// followed to slot_b (an unbound variable) or to a term, through via.
[[gnu::always_inline]] inline Outcome clause_meets(Value a, Value* slot_a, Value b, Value eb, Value* slot_b,
                                                   Value via_b) {
    if (slot_b) {
        if (slot_b != slot_a) bind(slot_b, a, CLAUSE_ENVIRONMENT, 0);
        return UNIFIED;
    }
    if (slot_a) {
        bind(slot_a, b, eb, via_b);
        return UNIFIED;
    }
    if (is_pair(a) && is_pair(b)) return BOTH_LISTS;
    return atomic_unify(a, b) ? UNIFIED : FAILED;
}

// A variable of the clause already bound, or of an outer depth.
[[gnu::noinline]] Outcome bound_clause_step(Value a, Value b, Value eb, uint32_t hops) {
    Value ea = CLAUSE_ENVIRONMENT;
    Outcome outcome = settle(a, ea, b, eb, hops);
    if (outcome != BOTH_LISTS) return outcome;
    check_native_stack();
    return unify_lists(a, ea, b, eb, hops) ? UNIFIED : FAILED;
}

[[gnu::always_inline]] inline Outcome clause_step(Value& a, Value& b, Value& eb, uint32_t& hops) {
    Value* slot_a = nullptr;
    if (is_variable(a) && !(slot_a = unbound_clause_slot(a))) return bound_clause_step(a, b, eb, hops);
    Value via_b = 0;
    Value* slot_b = follow(b, eb, via_b, hops);
    return clause_meets(a, slot_a, b, eb, slot_b, via_b);
}

bool unify_clause_lists(Value a, Value b, Value eb, uint32_t hops);

// An element of a list of the clause, on a path that goes on from the
// list's.
[[gnu::always_inline]] inline bool unify_clause_element(Value a, Value b, Value eb, uint32_t hops) {
    Outcome outcome = clause_step(a, b, eb, hops);
    if (outcome == BOTH_LISTS) {
        check_native_stack();
        return unify_clause_lists(a, b, eb, hops);
    }
    return outcome == UNIFIED;
}

[[gnu::always_inline]] inline bool unify_clause_lists_here(Value a, Value b, Value eb, uint32_t hops) {
    for (;;) {
        if (!unify_clause_element(pair_car(a), pair_car(b), eb, hops)) return false;
        a = pair_cdr(a);
        b = pair_cdr(b);
        Outcome outcome = clause_step(a, b, eb, hops);
        if (outcome != BOTH_LISTS) return outcome == UNIFIED;
    }
}

bool unify_clause_lists(Value a, Value b, Value eb, uint32_t hops) { return unify_clause_lists_here(a, b, eb, hops); }

// An argument of the head: its lists are walked in place, and only theirs
// that are lists again take a call.
[[gnu::always_inline]] inline bool unify_clause_argument(Value a, Value b, Value eb, uint32_t hops) {
    Outcome outcome = clause_step(a, b, eb, hops);
    if (outcome == BOTH_LISTS) return unify_clause_lists_here(a, b, eb, hops);
    return outcome == UNIFIED;
}

// The rest of a clause's head arguments against the rest of a goal's.
[[gnu::always_inline]] inline bool unify_clause_arguments(Value a, Value b, Value eb) {
    while (is_pair(a) && is_pair(b)) {
        if (!unify_clause_argument(pair_car(a), pair_car(b), eb, 0)) return false;
        a = pair_cdr(a);
        b = pair_cdr(b);
    }
    uint32_t hops = 0;
    Outcome outcome = clause_step(a, b, eb, hops);
    if (outcome != BOTH_LISTS) return outcome == UNIFIED;
    return unify_clause_lists(a, b, eb, hops);
}

void begin_unification(ClauseEnvironment* clause) {
    u.clause = clause;
    u.own_slots = clause ? clause->frame->slot_base : lisp_stack_top;
    u.hop_limit = BindingPath().limit();
}

}  // namespace

// Two lists that are not variables (a clause's head arguments and a
// goal's, most often) are walked side by side while both go on as such;
// whatever is left is unified as one term.
bool prolog_unify(Value a, Value ea, Value b, Value eb, ClauseEnvironment* clause) {
    begin_unification(clause);
    if (clause && ea == CLAUSE_ENVIRONMENT && eb != CLAUSE_ENVIRONMENT) return unify_clause_arguments(a, b, eb);
    while (is_pair(a) && is_pair(b) && (a != b || ea != eb)) {
        if (!unify_element(pair_car(a), ea, pair_car(b), eb, 0)) return false;
        a = pair_cdr(a);
        b = pair_cdr(b);
    }
    uint32_t hops = 0;
    Outcome outcome = settle(a, ea, b, eb, hops);
    if (outcome != BOTH_LISTS) return outcome == UNIFIED;
    return unify_lists(a, ea, b, eb, hops);
}

void FollowedTerm::follow_from(Value goal_term, Value goal_env) {
    // A goal's term is never read in the clause environment.
    u.clause = nullptr;
    u.hop_limit = BindingPath().limit();
    Value t = goal_term, e = goal_env, v = 0;
    uint32_t h = 0;
    slot = tolvar::follow(t, e, v, h);
    term = t;
    env = e;
    via = v;
    hops = h;
}

bool prolog_unify_head(Value clause_arguments, Value goal_arguments, Value goal_env, ClauseEnvironment& clause,
                       const FollowedTerm& first) {
    begin_unification(&clause);
    Value a = pair_car(clause_arguments);
    Value* slot_a = nullptr;
    if (is_variable(a) && !(slot_a = unbound_clause_slot(a))) {
        // Of an outer depth: the general way, from the goal's own term.
        if (bound_clause_step(a, pair_car(goal_arguments), goal_env, 0) == FAILED) return false;
    } else {
        Outcome outcome = clause_meets(a, slot_a, first.term, first.env, first.slot, first.via);
        if (outcome == FAILED) return false;
        if (outcome == BOTH_LISTS && !unify_clause_lists_here(a, first.term, first.env, first.hops)) return false;
    }
    return unify_clause_arguments(pair_cdr(clause_arguments), pair_cdr(goal_arguments), goal_env);
}

}  // namespace tolvar
