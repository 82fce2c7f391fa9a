// The cells a clause try makes: its environment box and the Molecules its
// head's bindings hold. When the try's frame ends nothing refers to them any
// more: every older slot bound to a term of the frame is undone by the trail
// or, when the query succeeds, given the instantiated term; its own slots and
// goal records go with it. So they come from a stack that the frame gives
// back as it ends, and the next tries rewrite the same cells in place of new
// ones.
//
// Invariants: the cells of entries below `made` are allocated (the collector
// marks those below `top`, the ones of tries still running, and forgets the
// rest, which it frees); entries from `top` up belong to no running try.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "core/value.h"

namespace tolvar {

struct ClauseCells {
    static constexpr uint32_t CAPACITY = 16384;
    uint32_t top;
    uint32_t made;
    Value cells[CAPACITY];  // each as the value it was last made as
};
extern ClauseCells clause_cells;

// A cell {word0, word1} tagged with value_tag, taken from the stack.
[[gnu::always_inline]] inline Value make_clause_cell(uint32_t value_tag, Value word0, Value word1) {
    ClauseCells& s = clause_cells;
    uint32_t i = s.top;
    if (i < s.made) {
        Value v = make_value(value_tag, payload_of(s.cells[i]));
        Cell* c = cell_of(v);
        c->word0 = word0;
        c->word1 = word1;
        s.cells[i] = v;
        s.top = i + 1;
        return v;
    }
    Value v = make_value(value_tag, payload_of(cons(word0, word1)));
    // The cons may have collected; a fresh entry only right above the made
    // ones.
    if (s.top == i && i == s.made && i < ClauseCells::CAPACITY) {
        s.cells[i] = v;
        s.top = s.made = i + 1;
    }
    return v;
}

// The stack's height when a try begins; the try gives back what is above it
// as it ends, on every way out.
class ClauseCellsMark {
public:
    ClauseCellsMark() : mark_(clause_cells.top) {}
    ~ClauseCellsMark() { clause_cells.top = mark_; }
    ClauseCellsMark(const ClauseCellsMark&) = delete;
    ClauseCellsMark& operator=(const ClauseCellsMark&) = delete;

private:
    uint32_t mark_;
};

// Forgets every entry (fresh memory zones) and registers the marking.
void reset_clause_cells();

}  // namespace tolvar
