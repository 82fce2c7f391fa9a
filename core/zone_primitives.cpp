// The developer primitives over the memory zones: their sizes, free parts
// and addresses, the switch of the cell zone's growth, its growth on
// request, and the moves of one zone inside the block. A move shifts one
// zone and touches nothing else, so it is refused (error 2 with the delta)
// when it would break the zone's alignment or leave the free gap between
// its neighbours: the caller makes room first (for the cells, by moving
// the heap up).
#include <cstring>
#include <initializer_list>

#include "core/collector.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/list_builder.h"
#include "core/memory.h"
#include "core/memory_window.h"
#include "core/modules.h"
#include "core/registration.h"
#include "core/zone_report.h"

namespace tolvar {

ZoneReport zone_report() {
    ZoneReport r{};
    uint8_t* here = static_cast<uint8_t*>(__builtin_frame_address(0));
    int64_t native_size = c_stack_base - c_stack_limit;
    int64_t native_free = here - c_stack_limit;
    uint32_t available = FreeMem();
    const uint32_t sizes[ZONE_COUNT] = {
        symbol_table_size,
        static_cast<uint32_t>(prolog_stack_base - lisp_stack_base),
        static_cast<uint32_t>(prolog_stack_end - prolog_stack_base),
        cell_count,
        heap_size,
        reserve_bytes,
        static_cast<uint32_t>(native_size > 0 ? native_size : 0),
    };
    const uint32_t free[ZONE_COUNT] = {
        free_symbol_count,
        static_cast<uint32_t>(lisp_stack_limit > lisp_stack_top ? lisp_stack_limit - lisp_stack_top : 0),
        static_cast<uint32_t>(trail_top - prolog_stack_base),
        free_cell_count,
        heap_free_bytes(),
        reserve_bytes < available ? reserve_bytes : available,
        static_cast<uint32_t>(native_free > 0 ? native_free : 0),
    };
    std::memcpy(r.size, sizes, sizeof sizes);
    std::memcpy(r.free, free, sizeof free);
    return r;
}

namespace {

Value number_list(const uint32_t (&numbers)[ZONE_COUNT]) {
    ListBuilder list;
    for (uint32_t n : numbers) list.add(ulong_to_value(n));
    return list.list();
}

Value address_value(const void* address) { return long_to_value(static_cast<int32_t>(reinterpret_cast<uintptr_t>(address))); }

Value p_zone_addresses() {
    ListBuilder list;
    for (const void* a : {static_cast<const void*>(symbol_table), static_cast<const void*>(lisp_stack_base),
                          static_cast<const void*>(first_cell), static_cast<const void*>(heap_start),
                          static_cast<const void*>(prolog_stack_base)}) {
        list.add(address_value(a));
    }
    list.add(make_fixnum(0));
    list.add(make_fixnum(0));
    return list.list();
}

Value p_memory_growable() { return truth(memory_growable); }

Value p_set_memory_growable(Value flag) {
    memory_growable = is_true_value(flag);
    return no_value;
}

// The zone [start, end) moved by delta, when it stays aligned and inside
// [low, high).
bool move_fits(const uint8_t* start, const uint8_t* end, int64_t delta, uint32_t alignment, const uint8_t* low,
               const uint8_t* high) {
    int64_t new_start = reinterpret_cast<intptr_t>(start) + delta;
    int64_t new_end = reinterpret_cast<intptr_t>(end) + delta;
    return new_start % alignment == 0 && new_start >= reinterpret_cast<intptr_t>(low) &&
           new_end <= reinterpret_cast<intptr_t>(high);
}

uint8_t* cells_end() { return first_cell + 8 * cell_count; }

Value p_move_symbols(Value delta_value) {
    int32_t delta = value_to_long(delta_value);
    uint8_t* end = symbol_table + 16 * symbol_table_size;
    if (!move_fits(symbol_table, end, delta, 16, memory_block, reinterpret_cast<uint8_t*>(lisp_stack_base))) {
        raise_error(ERR_TYPE, delta_value);
    }
    std::memmove(symbol_table + delta, symbol_table, 16 * symbol_table_size);
    symbol_table += delta;
    return no_value;
}

Value p_move_stack(Value) { return no_value; }

Value p_move_nodes(Value delta_value) {
    int32_t delta = value_to_long(delta_value);
    if (!move_fits(cell_base, cells_end(), delta, 8, reinterpret_cast<uint8_t*>(prolog_stack_end), heap_start)) {
        raise_error(ERR_TYPE, delta_value);
    }
    std::memmove(cell_base + delta, cell_base, cells_end() - cell_base);
    cell_base += delta;
    first_cell += delta;
    return no_value;
}

Value p_move_indirects(Value delta_value) {
    int32_t delta = value_to_long(delta_value);
    // The used bytes move; the heap keeps its end and gains or loses the
    // difference at its bottom.
    if (!move_fits(heap_start, heap_top, delta, 1, cells_end(), heap_limit)) raise_error(ERR_TYPE, delta_value);
    move_heap_zone(delta);
    return no_value;
}

Value p_grow_nodes(Value n_value) {
    int32_t n = value_to_long(n_value);
    uint32_t cells = n < 0 ? 0 : n > static_cast<int32_t>(MAX_CELLS) ? MAX_CELLS : static_cast<uint32_t>(n);
    collect_garbage(0);
    return truth(grow_cell_zone(cells));
}

Value p_grow_heap(Value) { return nil; }

Value p_space() { return number_list(zone_report().size); }
Value p_free_space() { return number_list(zone_report().free); }
Value p_space_size() { return number_list(zone_unit_sizes); }

Value p_print_trace_string(Value) { return no_value; }

}  // namespace

void memory_zones_module_init() {
    register_subr0("zone-addresses", p_zone_addresses);
    register_subr0("memory-growable?", p_memory_growable);
    register_subr1("set-memory-growable?", p_set_memory_growable);
    register_subr1("move-symbols", p_move_symbols);
    register_subr1("move-lisp-stack", p_move_stack);
    register_subr1("move-prolog-stack", p_move_stack);
    register_subr1("move-nodes", p_move_nodes);
    register_subr1("move-indirects", p_move_indirects);
    register_subr1("grow-nodes", p_grow_nodes);
    register_subr1("grow-heap", p_grow_heap);
    register_subr0("space-subr", p_space);
    register_subr0("free-space-subr", p_free_space);
    register_subr0("space-size-subr", p_space_size);
    register_memory_window_primitives();
    register_subr1("print-trace-string", p_print_trace_string);
}

}  // namespace tolvar
