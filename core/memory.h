// The memory block and its five zones: symbol table, lisp stack, Prolog
// stack, cells and heap. Cells never move; heap bodies move when the
// collector compacts and when the heap zone moves, so native code keeps no
// body address across anything that may allocate.
#pragma once

#include "core/value.h"

namespace tolvar {

// VPRF 256: nine big-endian words.
struct MemoryProfile {
    uint32_t symbol_entries;
    uint32_t lisp_stack_words;
    uint32_t prolog_stack_words;
    uint32_t cells;
    uint32_t heap_bytes;
    uint32_t reserve_bytes;
    uint32_t native_stack_bytes;
    uint32_t cell_growth_factor;     // cells added per 800 spare bytes
    uint32_t reserve_growth_factor;  // reserve bytes added per 100 spare bytes
};

constexpr uint32_t MAX_CELLS = 1048576;
constexpr uint32_t MIN_CELL_GROWTH = 5000;

// Zone globals, set by setup_memory_zones.
extern uint32_t memory_wanted;
extern uint32_t reserve_bytes;
extern uint8_t* memory_block;

extern uint8_t* symbol_table;
extern uint32_t symbol_table_size;
extern uint32_t free_symbol_count;

extern Value* lisp_stack_base;
extern Value* lisp_stack_top;
extern Value* lisp_stack_limit;

extern Value* prolog_stack_base;
extern Value* prolog_stack_end;  // one past its last word
extern Value* trail_top;

// cell_base is declared in value.h.
extern uint8_t* first_cell;
extern uint32_t cell_count;
extern uint32_t free_list;
extern uint32_t free_cell_count;

extern uint8_t* heap_start;
extern uint8_t* heap_top;
extern uint8_t* heap_limit;
extern uint32_t heap_size;

extern uint32_t indirect_chain_head;
extern uint32_t indirect_sentinel;

extern uint8_t* c_stack_base;
extern uint8_t* c_stack_limit;

extern bool memory_growable;

// Reads a profile from the 36 bytes of a VPRF resource (false when short).
bool parse_memory_profile(const uint8_t* bytes, uint32_t length, MemoryProfile& out);

// Sizes and lays out the zones. total_wanted is the SIZE -1 value. When the
// memory cannot be had it shows alert 5000 + language and quits; it answers
// false only where quitting returned (a test seam).
bool setup_memory_zones(const MemoryProfile& profile, uint32_t total_wanted);
// Frees the block (exit clean-up) and forgets the zones.
void dispose_memory_zones();

// The one allocator of cells. Collects below 2 free cells, grows below 5,000
// after that, and ends in the "Out of Memory" alert when still short.
// Below this many free cells an allocation takes the slow path: 2, or
// higher while the collector's stress mode is on.
extern uint32_t cons_threshold;

void cons_slow_path();  // refills the free list or does not return
inline Value cons(Value a, Value b) {
    if (free_cell_count < cons_threshold) cons_slow_path();
    --free_cell_count;
    Cell* c = cell_at(free_list);
    uint32_t offset = free_list;
    free_list = payload_of(c->word1);
    c->word0 = a;
    c->word1 = b;
    return make_value(T_LIST, offset);
}

// A box {header word, data word} tagged with value_tag.
inline Value make_box(uint32_t value_tag, uint32_t header, uint32_t data) {
    return make_value(value_tag, payload_of(cons(header, data)));
}

// Makes sure n bytes (low 16 bits) are free at heap_top and at least 2 cells
// are free; may collect (moving bodies), grow the cell zone, or end in the
// "Out of Memory" alert.
void ensure_heap_space_slow(uint32_t n);
inline void ensure_heap_space(uint32_t n) {
    n &= 0xFFFF;
    if (heap_top + n > heap_limit || free_cell_count < cons_threshold) ensure_heap_space_slow(n);
}

// Commits size bytes at heap_top as the body of a new indirect.
Value alloc_indirect(uint32_t size, uint32_t value_tag, uint32_t header_tag);
// A raw block of n + 2 bytes whose first u16 holds n + 2; error 2 with n
// when n + 2 does not fit in that word.
Value alloc_raw_block(uint32_t n);

bool grow_cell_zone(uint32_t n);
void move_heap_zone(int32_t delta);
inline uint32_t heap_free_bytes() { return static_cast<uint32_t>(heap_limit - heap_top); }
inline uint32_t heap_used_bytes() { return static_cast<uint32_t>(heap_top - heap_start); }

// Body sizes, by the layouts of the bodies (strings: core/strings.h;
// vectors and arrays: core/vectors.h; class, slot block and instance:
// core/object_records.h): bytes of the body of an indirect, before
// rounding up to even. Answers 0 for an unknown header.
uint32_t indirect_body_size(const Cell* indirect);
uint32_t instance_body_size(const uint8_t* body);

// Lisp stack pushes; every word below the top is a root.
inline void push_value(Value v) { *lisp_stack_top++ = v; }

}  // namespace tolvar
