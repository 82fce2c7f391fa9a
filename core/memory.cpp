// Sizing and layout of the memory block, the cell free list, heap bodies and
// the growth of the cell zone into the heap.
#include "core/memory.h"

#include <cstdio>
#include <cstring>

#include "core/channels.h"
#include "core/collector.h"
#include "core/current_object.h"
#include "core/errors.h"
#include "core/event_poll.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/native_stack.h"
#include "core/object_records.h"
#include "core/seams.h"
#include "core/strings.h"
#include "core/symbols.h"

namespace tolvar {

uint8_t* cell_base = nullptr;

uint32_t memory_wanted = 0;
uint32_t reserve_bytes = 0;
uint8_t* memory_block = nullptr;

uint8_t* symbol_table = nullptr;
uint32_t symbol_table_size = 0;
uint32_t free_symbol_count = 0;

Value* lisp_stack_base = nullptr;
Value* lisp_stack_top = nullptr;
Value* lisp_stack_limit = nullptr;

Value* prolog_stack_base = nullptr;
Value* prolog_stack_end = nullptr;
Value* trail_top = nullptr;

uint8_t* first_cell = nullptr;
uint32_t cell_count = 0;
uint32_t free_list = 0;
uint32_t free_cell_count = 0;

uint8_t* heap_start = nullptr;
uint8_t* heap_top = nullptr;
uint8_t* heap_limit = nullptr;
uint32_t heap_size = 0;

uint32_t indirect_chain_head = 0;
uint32_t indirect_sentinel = 0;

uint8_t* c_stack_base = nullptr;
uint8_t* c_stack_limit = nullptr;

bool memory_growable = true;
uint32_t cons_threshold = 2;

// Symbol offsets and cell offsets must fit the 24-bit payload.
constexpr uint32_t MAX_SYMBOL_ENTRIES = (1u << 24) / 16 - 1;
constexpr uint32_t MIN_LISP_STACK_WORDS = 1024;  // above the 2,000-byte guard
constexpr uint32_t MIN_PROLOG_STACK_WORDS = 16;

bool parse_memory_profile(const uint8_t* bytes, uint32_t length, MemoryProfile& out) {
    if (!bytes || length < 36) return false;
    uint32_t w[9];
    for (int i = 0; i < 9; ++i) w[i] = read_be32(bytes + 4 * i);
    out = {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8]};
    return true;
}

static void not_enough_memory(int64_t kilobytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(kilobytes));
    seam::show_arrow_cursor();
    seam::set_dialog_params(c_string_to_pascal(text), nullptr, nullptr, nullptr);
    seam::modal_dialog(5000 + language, 0);
    seam::quit_now();
}

static void build_free_list(uint32_t first_offset, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        Cell* c = cell_at(first_offset + 8 * i);
        c->word0 = nil;
        c->word1 = (i + 1 < count) ? first_offset + 8 * (i + 1) : nil;
    }
}

bool setup_memory_zones(const MemoryProfile& given, uint32_t total_wanted) {
    MemoryProfile p = given;
    // The profile comes from the image: keep every zone addressable and
    // every stack above its own guard.
    if (p.symbol_entries == 0) p.symbol_entries = 1;
    if (p.symbol_entries > MAX_SYMBOL_ENTRIES) p.symbol_entries = MAX_SYMBOL_ENTRIES;
    if (p.lisp_stack_words < MIN_LISP_STACK_WORDS) p.lisp_stack_words = MIN_LISP_STACK_WORDS;
    if (p.prolog_stack_words < MIN_PROLOG_STACK_WORDS) p.prolog_stack_words = MIN_PROLOG_STACK_WORDS;
    if (p.cells > MAX_CELLS) p.cells = MAX_CELLS;

    memory_wanted = total_wanted;
    uint32_t available = FreeMem();
    if (memory_wanted > available) memory_wanted = available;
    int64_t total = memory_wanted;

    int64_t native = static_cast<int64_t>(p.native_stack_bytes) - 2000;
    if (native < 0) native = 0;
    if (c_stack_base) c_stack_limit = c_stack_base - native;

    int64_t cells = p.cells;
    int64_t reserve = p.reserve_bytes;
    int64_t fixed = 16 * int64_t(p.symbol_entries) + 4 * int64_t(p.lisp_stack_words) + 32 +
                    4 * int64_t(p.prolog_stack_words);
    int64_t spare = total - reserve - fixed - 8 * cells - int64_t(p.heap_bytes);
    if (spare < 0) {
        not_enough_memory(1 + (-spare) / 1024);
        return false;
    }
    cells += int64_t(p.cell_growth_factor) * (spare / 800);
    if (cells > MAX_CELLS) cells = MAX_CELLS;
    reserve += int64_t(p.reserve_growth_factor) * (spare / 100);

    int64_t block_size = total - reserve;
    int64_t heap = block_size - fixed - 8 * cells;
    if (heap < 0 || block_size > 0x7FFFFFFF) {
        // Growth factors larger than the spare can pay for.
        not_enough_memory(1 + (heap < 0 ? -heap : block_size) / 1024);
        return false;
    }
    Ptr block = NewPtr(static_cast<uint32_t>(block_size));
    if (!block) {
        not_enough_memory(block_size / 1024);
        return false;
    }
    memory_block = block;
    reserve_bytes = static_cast<uint32_t>(reserve);

    uint8_t* at = memory_block;
    at += (16 - (reinterpret_cast<uintptr_t>(at) & 15)) & 15;
    symbol_table = at;
    symbol_table_size = p.symbol_entries;
    at += 16 * p.symbol_entries;
    lisp_stack_base = reinterpret_cast<Value*>(at);
    lisp_stack_top = lisp_stack_base;
    lisp_stack_limit = reinterpret_cast<Value*>(at + 4 * p.lisp_stack_words - 2000);
    at += 4 * p.lisp_stack_words;
    prolog_stack_base = reinterpret_cast<Value*>(at);
    at += 4 * p.prolog_stack_words;
    prolog_stack_end = reinterpret_cast<Value*>(at);
    trail_top = prolog_stack_end - 1;
    *trail_top = end_marker;
    at += (8 - (reinterpret_cast<uintptr_t>(at) & 7)) & 7;
    cell_base = at;
    reinterpret_cast<Cell*>(cell_base)->word0 = 0xFFFFFFFF;
    reinterpret_cast<Cell*>(cell_base)->word1 = 0xFFFFFFFF;
    first_cell = cell_base + 8;
    cell_count = static_cast<uint32_t>(cells);
    heap_start = first_cell + 8 * cell_count;
    heap_top = heap_start;
    heap_size = static_cast<uint32_t>(heap);
    heap_limit = heap_start + heap_size;

    reset_symbol_table();

    free_cell_count = cell_count;
    build_free_list(8, cell_count);
    free_list = cell_count ? 8 : 0;

    Value sentinel = cons(nil, nil);
    indirect_sentinel = indirect_chain_head = payload_of(sentinel);
    memory_growable = true;
    read_gc_stress_setting();

    reset_channels();
    events_off_depth = 0;
    set_current_object(no_current_object);
    if (bottom_frame) bottom_frame->rebase();
    note_native_stack_bounds();
    return true;
}

void dispose_memory_zones() {
    if (memory_block) DisposePtr(memory_block);
    memory_block = nullptr;
    cell_base = first_cell = heap_start = heap_top = heap_limit = nullptr;
    symbol_table = nullptr;
    symbol_table_size = free_symbol_count = 0;
    lisp_stack_base = lisp_stack_top = lisp_stack_limit = nullptr;
    prolog_stack_base = prolog_stack_end = trail_top = nullptr;
    cell_count = free_cell_count = free_list = heap_size = 0;
    cons_threshold = 2;
    indirect_chain_head = indirect_sentinel = 0;
}

// OK (button 1) unwinds to the top level; any other button quits at once.
[[noreturn]] static void out_of_memory() {
    seam::show_arrow_cursor();
    int button = seam::modal_dialog(5600 + language, 0);
    if (button == 1 && catch_exists(sym_toplevel)) throw thrower{sym_toplevel, nil};
    seam::quit_now();
    // quit_now returns only under a test seam; leave as the OK button would.
    throw thrower{sym_toplevel, nil};
}

void cons_slow_path() {
    if (free_cell_count >= 2) {
        // The stress mode's collection: nothing is short.
        collect_garbage(0);
        return;
    }
    collect_garbage(0);
    if (free_cell_count < MIN_CELL_GROWTH) grow_cell_zone(1);
    if (free_cell_count < 2) out_of_memory();
}

void ensure_heap_space_slow(uint32_t n) {
    if (heap_top + n <= heap_limit && free_cell_count >= 2) {
        collect_garbage(0);
        return;
    }
    collect_garbage(0);
    if (free_cell_count < MIN_CELL_GROWTH) grow_cell_zone(1);
    if (heap_top + n <= heap_limit && free_cell_count >= 2) return;
    out_of_memory();
}

Value alloc_indirect(uint32_t size, uint32_t value_tag, uint32_t header) {
    // ensure_heap_space left at least 2 free cells: the cell is taken
    // without any collection, which would move the body being committed.
    if (free_cell_count == 0) out_of_memory();
    --free_cell_count;
    uint32_t fresh_offset = free_list;
    free_list = payload_of(cell_at(fresh_offset)->word1);
    cell_at(fresh_offset)->word0 = 0;
    cell_at(fresh_offset)->word1 = 0;
    Value fresh = make_value(T_LIST, fresh_offset);
    uint32_t offset = indirect_sentinel;
    Cell* indirect = cell_at(offset);
    indirect->word0 = (header << TAG_SHIFT) | payload_of(fresh);
    indirect->word1 = reinterpret_cast<uint32_t>(heap_top);
    heap_top += (size + 1) & ~1u;
    indirect_sentinel = payload_of(fresh);
    return make_value(value_tag, offset);
}

Value alloc_raw_block(uint32_t n) {
    // The size word holds the whole block: a size it cannot hold would
    // commit fewer bytes than the caller writes.
    if (n > 0xFFFF - 2) raise_error(ERR_TYPE, ulong_to_value(n));
    uint32_t size = n + 2;
    ensure_heap_space(size);
    uint16_t stored = static_cast<uint16_t>(size);
    std::memcpy(heap_top, &stored, 2);
    return alloc_indirect(size, T_RAW_BLOCK, H_RAW_BLOCK);
}

bool grow_cell_zone(uint32_t n) {
    if (!memory_growable) return false;
    uint32_t count = n > MIN_CELL_GROWTH ? n : MIN_CELL_GROWTH;
    if (cell_count + count > MAX_CELLS) {
        if (cell_count >= MAX_CELLS) return false;
        count = MAX_CELLS - cell_count;
    }
    if (8ull * count > heap_free_bytes()) return false;
    uint32_t first_new = 8 + 8 * cell_count;
    move_heap_zone(static_cast<int32_t>(8 * count));
    build_free_list(first_new, count);
    if (free_cell_count == 0) {
        free_list = first_new;
    } else {
        uint32_t last = free_list;
        for (uint32_t next; (next = payload_of(cell_at(last)->word1)) != 0;) last = next;
        cell_at(last)->word1 = first_new;
    }
    free_cell_count += count;
    cell_count += count;
    return true;
}

void move_heap_zone(int32_t delta) {
    std::memmove(heap_start + delta, heap_start, heap_used_bytes());
    heap_start += delta;
    heap_top += delta;
    heap_size -= delta;
    for (uint32_t c = indirect_chain_head; c != indirect_sentinel; c = payload_of(cell_at(c)->word0)) {
        cell_at(c)->word1 += delta;
    }
}

uint32_t instance_body_size(const uint8_t* body) {
    Value size;
    std::memcpy(&size, body + offsetof(InstanceHeader, own_size), 4);
    return static_cast<uint32_t>(fixnum_payload(size));
}

uint32_t indirect_body_size(const Cell* indirect) {
    const uint8_t* body = reinterpret_cast<const uint8_t*>(indirect->word1);
    uint16_t u16;
    switch (tag_of(indirect->word0)) {
    case H_STRING: return text_length(reinterpret_cast<const char*>(body)) + 1;
    case H_VECTOR: std::memcpy(&u16, body, 2); return 4u * u16 + 2;
    case H_REAL: return 8;
    case H_ARRAY: {
        int16_t rank;
        std::memcpy(&u16, body, 2);
        std::memcpy(&rank, body + 2, 2);
        return 4u * u16 + 2u * static_cast<uint16_t>(rank) + 4;
    }
    case H_SLOT_BLOCK: return 54;
    case H_CLASS: return 42;
    case H_INSTANCE: return instance_body_size(body);
    case H_RAW_BLOCK: std::memcpy(&u16, body, 2); return u16;
    default: return 0;
    }
}

}  // namespace tolvar
