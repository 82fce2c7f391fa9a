// Terms of the Prolog engine: environments, variable slots, dereferencing,
// the bindings held in slots and the trail that undoes them.
//
// A logical variable is a compiled variable; its slot lies in the frame of
// the environment the term is read in. An environment, wherever a value
// holds one (a Molecule, a goal record), is a long box
// {0x18000000 | frame serial, frame address}. A slot holds no value
// (unbound), an atomic term, or a Molecule {term, environment} when the
// variable is bound to a list or to another variable.
//
// Invariants: variable chains are acyclic (a binding always holds the
// dereferenced term, and two variables ending at one slot are not bound);
// no live slot keeps a Molecule over a frame that has ended (every exit out
// of a clause try undoes its trail records, and a successful solve replaces
// the Molecules it leaves in older slots by their instantiated terms); no
// live slot keeps a cell of a clause try that has ended (core/clause_cells.h).
#pragma once

#include <cstdint>

#include "core/clause_cells.h"
#include "core/errors.h"
#include "core/frames.h"
#include "core/function_header.h"
#include "core/memory.h"
#include "core/value.h"

namespace tolvar {

// Thrown by a cut whose continuation failed; caught by the clause loop of
// the innermost predicate goal still running.
struct CutClass {};

inline bool is_variable(Value v) { return tag_of(v) == T_VARIABLE; }
inline bool is_molecule(Value v) { return tag_of(v) == T_MOLECULE; }

// The cell of a value of a known tag, found without masking the tag off:
// a value carries no flag bits, so its word less the tag is its payload.
template <uint32_t TAG>
[[gnu::always_inline]] inline Cell* tagged_cell(Value v) {
    return reinterpret_cast<Cell*>(cell_base + (v - (TAG << TAG_SHIFT)));
}
// car and cdr of a pair, a variable's lexical address, a Molecule's parts.
[[gnu::always_inline]] inline Value pair_car(Value pair) { return tagged_cell<T_LIST>(pair)->word0 & ~WORD0_FLAGS; }
[[gnu::always_inline]] inline Value pair_cdr(Value pair) { return tagged_cell<T_LIST>(pair)->word1; }
[[gnu::always_inline]] inline uint32_t variable_address(Value variable) {
    return payload_of(tagged_cell<T_VARIABLE>(variable)->word0);
}
[[gnu::always_inline]] inline Value molecule_term(Value m) { return tagged_cell<T_MOLECULE>(m)->word0 & ~WORD0_FLAGS; }
[[gnu::always_inline]] inline Value molecule_env(Value m) { return tagged_cell<T_MOLECULE>(m)->word1; }

// Tags whose different words are never equal?.
inline bool is_immediate(Value v) {
    uint32_t tag = tag_of(v);
    return tag == T_INTEGER || tag == T_SYMBOL || tag == T_NO_VALUE || (tag == T_LIST && v == nil);
}

inline Value make_environment(FunctionFrame* frame) {
    return make_box(T_LONG, RAW_WORD_HEADER | frame->serial, reinterpret_cast<uint32_t>(frame));
}
inline FunctionFrame* environment_frame(Value env) {
    return reinterpret_cast<FunctionFrame*>(tagged_cell<T_LONG>(env)->word1);
}

inline Value make_molecule(Value term, Value env) { return make_value(T_MOLECULE, payload_of(cons(term, env))); }

// The slot of a variable read in a frame: depth 0 is the frame's own; an
// outer depth follows static links (error 6 when there is none).
inline Value* frame_slot(Value variable, FunctionFrame* f) {
    uint32_t address = payload_of(cell_of(variable)->word0);
    for (uint32_t depth = address_depth(address); depth > 0; --depth) {
        if (!f || !(f = f->static_link)) raise_error(ERR_UNBOUND, variable);
    }
    if (!f) raise_error(ERR_UNBOUND, variable);
    return f->slot_base + address_index(address);
}

// The trail: slot addresses below trail_top, growing down toward
// prolog_stack_base.
inline void trail_slot(Value* slot) {
    if (trail_top <= prolog_stack_base) raise_error(ERR_MEMORY, nil);
    *--trail_top = reinterpret_cast<Value>(slot);
}

// Pops the records above the mark, each slot becoming unbound.
inline void undo_trail(Value* mark) {
    while (trail_top < mark) *reinterpret_cast<Value*>(*trail_top++) = no_value;
}

// The frame of a clause try, an argument evaluation or a language goal. Its
// trail mark is the trail top when it was built; an exit that has not
// committed (a failure, an error, a throw, a cut) undoes the records above
// it, so that no older slot keeps a binding into the frames left.
class SolverFrame : public PrologFrame {
public:
    SolverFrame() {
        function = nil;
        trail_mark = trail_top;
    }
    // A frame in which forms are evaluated in the goal's environment.
    explicit SolverFrame(FunctionFrame* goal_environment) : SolverFrame() { function_frame = goal_environment; }
    ~SolverFrame() {
        if (!committed) undo_trail(trail_mark);
    }

    bool committed = false;
};

// Guards against terms made cyclic through bindings: a walk that passes
// through more bindings along one path than there are live slots has met a
// cycle (each slot can be passed once on a path through an acyclic term).
class BindingPath {
public:
    BindingPath() : limit_(2 * static_cast<uint32_t>(lisp_stack_top - lisp_stack_base) + 16) {}
    void step(Value variable) {
        if (++hops_ > limit_) raise_error(ERR_TYPE, variable);
    }
    uint32_t hops() const { return hops_; }
    void rewind(uint32_t hops) { hops_ = hops; }
    uint32_t limit() const { return limit_; }

private:
    uint32_t hops_ = 0;
    uint32_t limit_;
};

// The environment of the clause being tried. It is boxed only when a
// binding or the clause's body needs it; until then terms read in it carry
// the word CLAUSE_ENVIRONMENT in place of an environment.
constexpr Value CLAUSE_ENVIRONMENT = no_value;

struct ClauseEnvironment {
    FunctionFrame* frame;
    Value* box;  // the lisp-stack word that keeps the box once made, nil before

    Value value() {
        if (*box == nil) {
            *box = make_clause_cell(T_LONG, RAW_WORD_HEADER | frame->serial, reinterpret_cast<uint32_t>(frame));
        }
        return *box;
    }
};

inline FunctionFrame* frame_of(Value env, const ClauseEnvironment* clause) {
    return env == CLAUSE_ENVIRONMENT ? clause->frame : environment_frame(env);
}

// Follows the term through its bindings. Answers the slot of the unbound
// variable it ends at, or null when it ends at a list or an atomic term
// (a plain value keeps the environment it was found in).
inline Value* dereference(Value& term, Value& env, BindingPath& path, const ClauseEnvironment* clause) {
    while (is_variable(term)) {
        Value* slot = frame_slot(term, frame_of(env, clause));
        Value v = *slot;
        if (v == no_value) return slot;
        path.step(term);
        if (is_molecule(v)) {
            term = car(v);
            env = cdr(v);
        } else {
            term = v;
        }
    }
    return nullptr;
}

}  // namespace tolvar
