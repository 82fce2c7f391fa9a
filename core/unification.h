// Unification of two terms, each read in its environment. There is no
// occurs check; a term made cyclic through bindings is refused with error 2
// when a walk meets it, and nesting beyond the native stack raises error 9.
#pragma once

#include "core/prolog_terms.h"

namespace tolvar {

// Unifies the clause side a, read in ea, with the goal side b, read in eb,
// binding variables of either side. A binding of a slot outside the clause
// being tried is recorded on the trail. The clause environment, when given,
// is the one CLAUSE_ENVIRONMENT stands for and whose slots need no record.
bool prolog_unify(Value a, Value ea, Value b, Value eb, ClauseEnvironment* clause = nullptr);

// A term followed through its bindings, as dereference follows it.
struct FollowedTerm {
    Value term;
    Value env;
    Value via;    // the Molecule the walk ended with, 0 when none
    Value* slot;  // the slot of the unbound variable it ended at, or null
    uint32_t hops;

    void follow_from(Value goal_term, Value goal_env);
};

// As prolog_unify of a clause's head arguments (both lists) with a goal's,
// the goal's first argument given already followed.
bool prolog_unify_head(Value clause_arguments, Value goal_arguments, Value goal_env, ClauseEnvironment& clause,
                       const FollowedTerm& first);

// The first of a goal's arguments as the clauses tried for the goal meet
// it, followed once, when a clause first needs it: a failed try undoes its
// bindings, so every try meets the same term.
class FirstArgument {
public:
    FirstArgument(Value goal_arguments, Value goal_env) : arguments_(goal_arguments), env_(goal_env) {}

    // False when unifying the clause's head arguments with the goal's would
    // fail at the first arguments before binding anything: an atomic term
    // of the head against a list, or against an atomic term of another
    // word that cannot be equal? to it.
    bool may_unify(Value clause_arguments) {
        if (!is_pair(clause_arguments)) return true;
        Value a = pair_car(clause_arguments);
        if (is_variable(a) || is_pair(a) || !is_pair(arguments_)) return true;
        const FollowedTerm& f = followed();
        if (f.slot || a == f.term) return true;
        return !is_pair(f.term) && !(is_immediate(a) && is_immediate(f.term));
    }

    // The goal has arguments.
    const FollowedTerm& followed() {
        if (!followed_) {
            first_.follow_from(pair_car(arguments_), env_);
            followed_ = true;
        }
        return first_;
    }

private:
    Value arguments_, env_;
    bool followed_ = false;
    FollowedTerm first_;
};

}  // namespace tolvar
