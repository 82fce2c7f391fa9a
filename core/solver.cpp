// The solver, the clause tries and the application of a predicate.
//
// Each goal record on the lisp stack is three words: the goal list, its
// environment, and the record after it (its word index from
// lisp_stack_base as an integer; nil closes the chain at the answer
// template). Being on the lisp stack, everything the search holds is a
// root of the collector.
#include "core/solver.h"

#include "core/calls.h"
#include "core/event_poll.h"
#include "core/instantiation.h"
#include "core/native_stack.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/symbols.h"
#include "core/unification.h"

namespace tolvar {

Value sym_cut = nil, sym_clause = nil;

namespace {

struct Record {
    Value goals;
    Value env;
    Value next;
};
static_assert(sizeof(Record) == 3 * sizeof(Value));

[[gnu::always_inline]] inline const Record* push_record(Value goals, Value env, const Record* next) {
    reserve_lisp_stack(3);
    Value* r = lisp_stack_top;
    r[0] = goals;
    r[1] = env;
    r[2] = next ? make_fixnum(static_cast<int32_t>(reinterpret_cast<const Value*>(next) - lisp_stack_base)) : nil;
    lisp_stack_top = r + 3;
    return reinterpret_cast<const Record*>(r);
}

const Record* record_at(Value index) {
    return reinterpret_cast<const Record*>(lisp_stack_base + fixnum_payload(index));
}

// One query from the language: what its success must settle before the
// frames of its search end.
struct Solve {
    Solve* outer;
    Value* trail_base;     // the trail top when the query began
    Value* lisp_floor;  // slots from here up belong to the search
};
Solve* current_solve = nullptr;

// Clause layout: (slot count (name . head arguments) . body).
uint32_t clause_slots(Value clause) { return payload_of(pair_car(clause)); }
Value clause_sides(Value clause) { return pair_cdr(clause); }
Value clause_arguments(Value clause) { return pair_cdr(pair_car(pair_cdr(clause))); }
Value clause_body(Value clause) { return pair_cdr(pair_cdr(clause)); }
Value clauses_of(Value predicate) { return make_value(T_LIST, payload_of(predicate)); }

[[gnu::always_inline]] inline Value predicate_named(Value head) {
    if (is_symbol(head)) {
        Value v = self == no_current_object ? symbol_global_value(head) : symbol_value(head);
        return tag_of(v) == T_PREDICATE ? v : nil;
    }
    return tag_of(head) == T_PREDICATE ? head : nil;
}

// Values that evaluate to themselves.
bool is_literal(Value v) {
    switch (tag_of(v)) {
    case T_SYMBOL: case T_FUNCTION: case T_GAMMA: case T_SYNTAX_GAMMA: return false;
    case T_LIST: return v == nil;
    default: return true;
    }
}

bool needs_evaluation(Value arguments) {
    for (; is_pair(arguments); arguments = pair_cdr(arguments)) {
        Value a = pair_car(arguments);
        if (!is_variable(a) && !is_literal(a)) return true;
    }
    return !is_variable(arguments) && !is_literal(arguments);
}

bool solve(const Record* r);
bool solve_goals(Value goals, Value env, const Record* next);

// The answer: the template's variables bound to structured terms take the
// instantiated terms; so does every slot older than the query that it bound
// to a term of a younger frame, while that frame still exists (a younger
// frame's slots lie above an older one's on the lisp stack). One it bound to
// a term of an older frame keeps the Molecule, in a cell of its own: the
// cells of the clause tries are taken back as their frames end.
void settle_answer(const Record* r) {
    instantiate_variables_of(r->goals, r->env);
    Solve* s = current_solve;
    for (Value* t = trail_top; t < s->trail_base; ++t) {
        Value* slot = reinterpret_cast<Value*>(*t);
        Value v = *slot;
        if (slot >= s->lisp_floor || !is_molecule(v)) continue;
        FunctionFrame* f = environment_frame(cdr(v));
        if (f && f->slot_base > slot) *slot = prolog_instantiate(car(v), cdr(v));
        else *slot = make_molecule(car(v), cdr(v));
    }
}

// Inline: a clause try's frame lies in the native frame of the
// solve_goals that makes it, so that each goal of the search costs one
// native frame. With first, the goal's first argument followed (both sides
// are lists of arguments).
[[gnu::always_inline]] inline bool try_clause(uint32_t slots, Value clause_side, Value body, Value goal_side, Value goal_env,
                                              const Record* next, FirstArgument* first = nullptr) {
    check_native_stack();
    ClauseCellsMark cells;
    SolverFrame frame;
    Value* box = lisp_stack_top;
    push_locals(slots + 1);
    *box = nil;
    frame.slot_base = box + 1;
    frame.link();
    ClauseEnvironment clause{&frame, box};
    bool ok = first && is_pair(clause_side) && is_pair(goal_side)
                  ? prolog_unify_head(clause_side, goal_side, goal_env, clause, first->followed())
                  : prolog_unify(clause_side, CLAUSE_ENVIRONMENT, goal_side, goal_env, &clause);
    if (ok) ok = is_pair(body) ? solve_goals(body, clause.value(), next) : solve(next);
    frame.committed = ok;
    return ok;
}

Value goal_arguments(Value forms, Value env) {
    if (!needs_evaluation(forms)) return forms;
    SolverFrame frame(environment_frame(env));
    frame.link();
    return prolog_eval_args(forms);
}

[[gnu::always_inline]] inline bool solve_predicate(Value predicate, Value forms, Value env, const Record* next) {
    Value arguments = goal_arguments(forms, env);
    push_checked(arguments);
    // A clause whose first argument cannot match is passed over before its
    // frame is built.
    FirstArgument first(arguments, env);
    for (Value c = clauses_of(predicate); is_pair(c); c = pair_cdr(c)) {
        Value clause = pair_car(c);
        Value sides = clause_arguments(clause);
        if (!first.may_unify(sides)) continue;
        try {
            if (try_clause(clause_slots(clause), sides, clause_body(clause), arguments, env, next, &first)) {
                return true;
            }
        } catch (const CutClass&) {
            return false;
        }
    }
    return false;
}

// The trail mark of the innermost frame: the clause try, or the frame of a
// language goal, whose continuation holds the cut.
Value* innermost_trail_mark() {
    Frame* f = frame_chain_head;
    if (f && (f->kind() == Frame::PROLOG || f->kind() == Frame::FUNCTION)) {
        if (Value* mark = static_cast<FunctionFrame*>(f)->trail_mark) return mark;
    }
    return trail_top;
}

bool solve_cut(const Record* next) {
    Value* mark = innermost_trail_mark();
    if (solve(next)) return true;
    undo_trail(mark);
    throw CutClass{};
}

// (clause ((name . arguments) . body)): the clauses of the predicate named
// by the pattern's head whose whole (head . body) unifies with the pattern;
// a pattern or head that is not a list, or an unbound variable, fails. The
// cut is not caught here.
bool solve_clause_goal(Value goal, Value env, const Record* next) {
    Value arguments = form_rest(goal);
    if (!is_pair(arguments)) return false;
    BindingPath path;
    Value pattern = car(arguments), pattern_env = env;
    if (dereference(pattern, pattern_env, path, nullptr) || !is_pair(pattern)) return false;
    Value head = car(pattern), head_env = pattern_env;
    if (dereference(head, head_env, path, nullptr) || !is_pair(head)) return false;
    Value name = car(head);
    if (dereference(name, head_env, path, nullptr)) return false;
    Value predicate = predicate_named(name);
    if (predicate == nil) return false;
    for (Value c = clauses_of(predicate); is_pair(c); c = cdr(c)) {
        Value clause = car(c);
        if (try_clause(clause_slots(clause), clause_sides(clause), clause_body(clause), pattern, pattern_env, next)) {
            return true;
        }
    }
    return false;
}

// Any other goal is a language form: it succeeds when its value is not nil.
bool solve_language_goal(Value goal, Value env, const Record* next) {
    SolverFrame frame(environment_frame(env));
    frame.link();
    bool ok = eval(goal) != nil && solve(next);
    frame.committed = ok;
    return ok;
}

[[gnu::always_inline]] inline bool solve_goal(Value goal, Value env, const Record* next) {
    Value head = is_pair(goal) ? pair_car(goal) : nil;
    if (head == sym_cut || goal == sym_cut) return solve_cut(next);
    if (head == sym_clause) return solve_clause_goal(goal, env, next);
    Value predicate = predicate_named(head);
    if (predicate != nil) return solve_predicate(predicate, pair_cdr(goal), env, next);
    return solve_language_goal(goal, env, next);
}

// The clock is read every few goals: a goal takes well under a microsecond,
// so the poll still comes within a few microseconds of its 100 ms.
constexpr uint32_t GOALS_PER_CLOCK_READING = 64;
uint32_t goals_to_clock_reading = 0;

[[gnu::always_inline]] inline void poll_now_and_then() {
    if (goals_to_clock_reading-- == 0) {
        goals_to_clock_reading = GOALS_PER_CLOCK_READING;
        event_poll();
    }
}

bool solve(const Record* r) {
    if (r->next == nil) {
        poll_now_and_then();
        settle_answer(r);
        return true;
    }
    return solve_goals(r->goals, r->env, record_at(r->next));
}

// As solve of the record (goals env . next), without making it.
bool solve_goals(Value goals, Value env, const Record* next) {
    poll_now_and_then();
    if (!is_pair(goals)) return solve(next);
    KeepStackTop keep;
    if (is_pair(pair_cdr(goals))) next = push_record(pair_cdr(goals), env, next);
    return solve_goal(pair_car(goals), env, next);
}

// Variables read at the top level name slots of the bottom frame, above
// the lisp stack top: they are given words there for the query.
void reserve_top_level_slots(Value term, FunctionFrame* frame) {
    for (;;) {
        if (is_variable(term)) {
            Value* slot = frame_slot(term, frame);
            while (lisp_stack_top <= slot) push_checked(no_value);
            return;
        }
        if (!is_pair(term)) return;
        check_native_stack();
        reserve_top_level_slots(car(term), frame);
        term = cdr(term);
    }
}

// An argument given as a value, as a term of the goal.
Value argument_term(Value v) {
    if (is_variable(v) || is_literal(v)) return v;
    return cons(find_symbol("quote"), cons(v, nil));
}

// The goal a predicate applied like a function solves: the call form when
// its operator is a symbol naming the predicate; otherwise the predicate
// followed by the arguments given (forms, or values kept as terms).
Value predicate_goal(Value predicate, uint32_t arguments, uint32_t mode, Value form) {
    if (mode == ARGS_FORMS) {
        Value op = form_first(form);
        if (is_symbol(op) && symbol_value(op) == predicate) return form;
        return cons(predicate, arguments);
    }
    Value head = cons(predicate, nil), last = head;
    auto add = [&last](Value v) {
        Value cell = cons(argument_term(v), nil);
        set_cdr_raw(last, cell);
        last = cell;
    };
    if (mode == ARGS_VECTOR) {
        for (const Value* v = reinterpret_cast<const Value*>(arguments); *v != end_marker; ++v) add(*v);
    } else {
        for (Value l = arguments; is_pair(l); l = cdr(l)) add(car(l));
    }
    return head;
}

}  // namespace

Value prolog_eval_args(Value arguments) {
    if (!is_pair(arguments)) return is_variable(arguments) ? arguments : eval(arguments);
    Value head = nil, last = nil;
    for (; is_pair(arguments); arguments = cdr(arguments)) {
        Value a = car(arguments);
        Value cell = cons(is_variable(a) ? a : eval(a), nil);
        if (head == nil) head = cell;
        else set_cdr_raw(last, cell);
        last = cell;
    }
    if (arguments != nil) set_cdr_raw(last, is_variable(arguments) ? arguments : eval(arguments));
    return head;
}

Value prolog_solve_goal(Value goal, FunctionFrame* environment) {
    KeepStackTop keep;
    if (environment && environment == bottom_frame) reserve_top_level_slots(goal, environment);
    Solve s{current_solve, trail_top, lisp_stack_top};
    current_solve = &s;
    struct Restore {
        Solve* outer;
        ~Restore() { current_solve = outer; }
    } restore{s.outer};
    Value env = environment ? make_environment(environment) : make_box(T_LONG, RAW_WORD_HEADER, 0);
    push_checked(env);
    Value goals = cons(goal, nil);
    push_checked(goals);
    const Record* answer = push_record(goals, env, nullptr);
    bool ok;
    try {
        ok = solve(push_record(goals, env, answer));
    } catch (const CutClass&) {
        ok = false;
    }
    return truth(ok);
}

Value apply_predicate(Value predicate, uint32_t arguments, uint32_t mode, Value form) {
    Value goal = predicate_goal(predicate, arguments, mode, form);
    return prolog_solve_goal(goal, frame_chain_head ? frame_chain_head->function_frame : nullptr);
}

}  // namespace tolvar
