#include "core/clause_cells.h"

#include "core/collector.h"

namespace tolvar {

ClauseCells clause_cells{};

namespace {

// The cells of running tries stay; the others are freed by this collection
// and are no longer the stack's. An entry may outlive the zones it was made
// in until the module's next initialisation, so each is marked as the stack
// scan marks a word.
void mark_clause_cells() {
    ClauseCells& s = clause_cells;
    for (uint32_t i = 0; i < s.top; ++i) gc_mark_if_value(s.cells[i]);
    s.made = s.top;
}

}  // namespace

void reset_clause_cells() {
    clause_cells.top = clause_cells.made = 0;
    add_root_marker(mark_clause_cells);
}

}  // namespace tolvar
