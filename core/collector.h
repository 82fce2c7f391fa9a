// The garbage collector: a stop-the-world mark and sweep of the cell zone
// that slides the heap bodies of live indirects down. Cells never move;
// values in native locals are found by a conservative scan of the stack.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

// One full collection; the flag has no effect.
void collect_garbage(int flag);

// Marks one value and everything it references.
void gc_mark(Value v);

// Marks the value a word holds when it looks like a reference to a live
// cell of the right kind (the conservative test of the stack scan).
void gc_mark_if_value(uint32_t word);

// Roots held by other modules (reader tables, sort work, processes...):
// each registered function marks its own values with gc_mark.
using RootMarker = void (*)();
void add_root_marker(RootMarker marker);

// Collections so far.
extern uint32_t collection_count;

// Stress mode: a collection every n allocations of cells or bodies (0 off),
// from the TOLVAR_GC_STRESS setting when the zones are built.
extern uint32_t gc_stress_interval;
void read_gc_stress_setting();
void rearm_gc_stress();

}  // namespace tolvar
