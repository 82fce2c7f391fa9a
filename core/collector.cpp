#include "core/collector.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/channels.h"
#include "core/current_object.h"
#include "core/handles.h"
#include "core/library_services.h"
#include "core/memory.h"
#include "core/modules.h"
#include "core/object_records.h"
#include "core/processes.h"
#include "core/registration.h"
#include "core/seams.h"
#include "core/send.h"
#include "core/strings.h"
#include "core/symbols.h"

namespace tolvar {

uint32_t collection_count = 0;
uint32_t gc_stress_interval = 0;

static std::vector<RootMarker> root_markers;

void add_root_marker(RootMarker marker) {
    for (RootMarker m : root_markers) {
        if (m == marker) return;
    }
    root_markers.push_back(marker);
}

// What a value tag references: nothing, a pair, or a box that must carry
// the given header tag.
enum : uint8_t { REF_NONE = 0, REF_PAIR = 0xFF };

static constexpr uint8_t reference_kind(uint32_t tag) {
    switch (tag) {
    case T_VARIABLE: case T_SYNTAX: case T_FUNCTION: case T_PREDICATE: case T_LEXICAL: case T_GAMMA: case T_CLOSED:
    case T_LINK: case T_MOLECULE: case T_SYNTAX_GAMMA: case T_CLOSED_SYNTAX: case T_SLOT_DESCRIPTOR: case T_LIST:
        return REF_PAIR;
    case T_ULONG: case T_LONG: return H_RAW_WORD;
    case T_REAL: return H_REAL;
    case T_VECTOR: return H_VECTOR;
    case T_STRING: return H_STRING;
    case T_INSTANCE: return H_INSTANCE;
    case T_CLASS: return H_CLASS;
    case T_HASH_TABLE: return H_HASH_TABLE;
    case T_POINTER: return H_POINTER;
    case T_SLOT_BLOCK: return H_SLOT_BLOCK;
    case T_RAW_BLOCK: return H_RAW_BLOCK;
    case T_ARRAY: return H_ARRAY;
    default: return REF_NONE;
    }
}

static bool is_header_tag(uint32_t tag) {
    switch (tag) {
    case H_ARRAY: case H_RAW_WORD: case H_HASH_TABLE: case H_VECTOR: case H_REAL: case H_STRING: case H_POINTER:
    case H_SLOT_BLOCK: case H_CLASS: case H_INSTANCE: case H_RAW_BLOCK:
        return true;
    default: return false;
    }
}

// Values still to be traced. Tracing is iterative, so no structure costs
// native stack depth.
static std::vector<Value> pending;

static bool needs_marking(Value v) {
    if (reference_kind(tag_of(v)) == REF_NONE || payload_of(v) == 0) return false;
    return !(cell_of(v)->word0 & WORD0_FLAGS);
}

void gc_mark(Value v) {
    if (needs_marking(v)) pending.push_back(v);
}

void gc_mark_if_value(uint32_t word) {
    if (word & WORD0_FLAGS) return;
    uint8_t kind = reference_kind(tag_of(word));
    if (kind == REF_NONE) return;
    uint32_t offset = payload_of(word);
    if (offset < 8 || offset >= 8 + 8 * cell_count || (offset & 7)) return;
    uint32_t header = tag_of(cell_at(offset)->word0);
    if (kind == REF_PAIR ? is_header_tag(header) : header != kind) return;
    gc_mark(word);
}

// A value tag whose box carries the header tag.
static uint32_t value_tag_for_header(uint32_t header) {
    switch (header) {
    case H_ARRAY: return T_ARRAY;
    case H_RAW_WORD: return T_LONG;
    case H_HASH_TABLE: return T_HASH_TABLE;
    case H_VECTOR: return T_VECTOR;
    case H_REAL: return T_REAL;
    case H_STRING: return T_STRING;
    case H_POINTER: return T_POINTER;
    case H_SLOT_BLOCK: return T_SLOT_BLOCK;
    case H_CLASS: return T_CLASS;
    case H_INSTANCE: return T_INSTANCE;
    case H_RAW_BLOCK: return T_RAW_BLOCK;
    default: return T_LIST;
    }
}

// The optimiser may hold a cell's native address, or its bare offset, in
// place of the value naming it; either keeps the cell alive. A number that
// happens to look like an offset keeps a cell too long, never too short.
static void mark_if_cell_address(uint32_t word) {
    uint32_t first = reinterpret_cast<uint32_t>(first_cell);
    uint32_t offset;
    if (word >= first && word < first + 8 * cell_count) offset = (word - reinterpret_cast<uint32_t>(cell_base)) & ~7u;
    else if (word >= 8 && word < 8 + 8 * cell_count && (word & 7) == 0) offset = word;
    else return;
    gc_mark(make_value(value_tag_for_header(tag_of(cell_at(offset)->word0)), offset));
}

static void mark_values(const uint8_t* at, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) gc_mark(load_value(at + 4 * i));
}

static void trace(Value v) {
    Cell* c = cell_of(v);
    if (c->word0 & WORD0_FLAGS) return;
    uint32_t header = tag_of(c->word0);
    if (!is_header_tag(header)) {
        // A pair: its car, then along the cdr.
        for (;;) {
            c->word0 |= MARK_BIT;
            gc_mark(c->word0 & ~WORD0_FLAGS);
            Value next = c->word1;
            if (reference_kind(tag_of(next)) != REF_PAIR) {
                gc_mark(next);
                return;
            }
            if (payload_of(next) == 0) return;
            c = cell_of(next);
            if ((c->word0 & WORD0_FLAGS) || is_header_tag(tag_of(c->word0))) {
                gc_mark(next);
                return;
            }
        }
    }
    c->word0 |= MARK_BIT;
    const uint8_t* body = reinterpret_cast<const uint8_t*>(c->word1);
    uint16_t count;
    switch (header) {
    case H_VECTOR:
        std::memcpy(&count, body, 2);
        mark_values(body + 2, count);
        break;
    case H_ARRAY: {
        int16_t rank;
        std::memcpy(&count, body, 2);
        std::memcpy(&rank, body + 2, 2);
        mark_values(body + 4 + 2 * static_cast<uint16_t>(rank), count);
        break;
    }
    case H_HASH_TABLE:
        if (body) mark_values(body, symbol_table_size);
        break;
    case H_POINTER:
        if (payload_of(c->word0) == PK_CPP_OBJECT && body && library_services.mark_native_object) {
            library_services.mark_native_object(const_cast<uint8_t*>(body));
        } else if (payload_of(c->word0) == PK_PROCESS && body) {
            mark_process_object(const_cast<uint8_t*>(body));
        }
        break;
    case H_SLOT_BLOCK:
        if (body) mark_values(body, SLOT_BLOCK_VALUES);
        break;
    case H_CLASS:
        if (body) {
            const ClassRecord* r = reinterpret_cast<const ClassRecord*>(body);
            Value fields[] = {r->klass, r->native_link, r->overrides, r->name, r->table,
                              r->superclasses, r->subclasses, r->genealogy};
            for (Value f : fields) gc_mark(f);
            const uint8_t* entries = cell_data_bytes(r->table) + 2;
            for (int32_t i = 0; i < r->table_size; ++i) {
                Value e = load_value(entries + 4 * i);
                if (e != unbound) gc_mark(e);
            }
        }
        break;
    case H_INSTANCE:
        if (body) {
            // The header words, then every aligned word of the storage that
            // refers to a live cell: the instance's own block is scanned, so
            // an instance laid out before its class was laid out again is
            // still marked by what it holds.
            mark_values(body, 3);
            uint32_t size = instance_body_size(body);
            for (uint32_t at = INSTANCE_STORAGE_START; at + 4 <= size; at += 4) gc_mark_if_value(load_value(body + at));
        }
        break;
    default:
        break;
    }
}

static void drain() {
    while (!pending.empty()) {
        Value v = pending.back();
        pending.pop_back();
        trace(v);
    }
}

// The words of the native stack from here up to its base; the registers
// are saved first so that a value held only in a register is seen.
__attribute__((noinline)) static void scan_native_stack() {
    jmp_buf registers;
    __builtin_unwind_init();
    setjmp(registers);
    const uint8_t* from = reinterpret_cast<const uint8_t*>(&registers);
    const uint8_t* to = c_stack_base;
    for (const uint8_t* p = from; p + 4 <= to; p += 2) {
        uint32_t word;
        std::memcpy(&word, p, 4);
        gc_mark_if_value(word);
        mark_if_cell_address(word);
    }
    drain();
}

static void mark_roots() {
    for (uint32_t i = 0; i < symbol_table_size; ++i) {
        const SymbolRecord* r = reinterpret_cast<const SymbolRecord*>(symbol_table) + i;
        if (r->value) gc_mark(r->value);
        if (r->owner && r->owner != end_marker) gc_mark(r->owner);
    }
    drain();
    for (RootMarker m : root_markers) {
        m();
        drain();
    }
    Value singles[] = {self, shared_empty_string, output_state, input_object, deferred_throw.tag, deferred_throw.value};
    for (Value v : singles) gc_mark(v);
    drain();
    cell_at(indirect_chain_head)->word0 |= MARK_BIT;
    cell_at(indirect_sentinel)->word0 |= MARK_BIT;
    if (c_stack_base) scan_native_stack();
    for (Value* p = lisp_stack_top; p-- > lisp_stack_base;) gc_mark_if_value(*p);
    drain();
    mark_all_processes();
    drain();
    // What permanent pairs hold stays alive: code made permanent can be
    // changed in place afterwards (set-car! of a quoted constant, the form
    // compiler replacing nested forms).
    for (uint32_t offset = 8; offset < 8 + 8 * cell_count; offset += 8) {
        Cell* c = cell_at(offset);
        if (!(c->word0 & PERMANENT_BIT) || is_header_tag(tag_of(c->word0))) continue;
        gc_mark(c->word0 & ~WORD0_FLAGS);
        gc_mark(c->word1);
        drain();
    }
}

// Slides the bodies of the live indirects down, in chain order.
static void sweep_heap() {
    Cell* head = cell_at(indirect_chain_head);
    Cell* last_kept = head;
    uint8_t* d = heap_top;
    if (indirect_chain_head != indirect_sentinel) {
        d = reinterpret_cast<uint8_t*>(head->word1) + ((indirect_body_size(head) + 1) & ~1u);
    }
    uint32_t offset = payload_of(head->word0);
    while (indirect_chain_head != indirect_sentinel && offset != 0) {
        Cell* c = cell_at(offset);
        uint32_t next = payload_of(c->word0);
        bool is_sentinel = offset == indirect_sentinel;
        if (!(c->word0 & WORD0_FLAGS)) {
            offset = next;
            continue;
        }
        last_kept->word0 = (last_kept->word0 & ~PAYLOAD_MASK) | offset;
        last_kept = c;
        if (is_sentinel) break;
        uint32_t size = indirect_body_size(c);
        if (size == 0 && tag_of(c->word0) != H_STRING) {
            seam::internal_error_alert("Wrong type in sweep_indirect");
            size = 0;
        }
        uint8_t* body = reinterpret_cast<uint8_t*>(c->word1);
        if (body != d) std::memmove(d, body, size);
        c->word1 = reinterpret_cast<uint32_t>(d);
        d += (size + 1) & ~1u;
        offset = next;
    }
    heap_top = d;
}

static void sweep_cells() {
    uint32_t head = 0;
    uint32_t count = 0;
    for (uint32_t offset = 8; offset < 8 + 8 * cell_count; offset += 8) {
        Cell* c = cell_at(offset);
        if (c->word0 & WORD0_FLAGS) {
            c->word0 &= ~MARK_BIT;
            continue;
        }
        if (tag_of(c->word0) == H_POINTER && c->word1) {
            if (payload_of(c->word0) == PK_CPP_OBJECT && library_services.release_native_object) {
                library_services.release_native_object(reinterpret_cast<void*>(c->word1));
            } else if (payload_of(c->word0) == PK_PROCESS) {
                release_process_object(reinterpret_cast<void*>(c->word1));
            }
        }
        // A hash table's block belongs to its box alone.
        if (tag_of(c->word0) == H_HASH_TABLE && c->word1) DisposePtr(reinterpret_cast<Ptr>(c->word1));
        c->word0 = nil;
        c->word1 = head;
        head = offset;
        ++count;
    }
    free_list = head;
    free_cell_count = count;
}

void collect_garbage(int) {
    if (!cell_base) return;
    seam::show_watch_cursor();
    ++collection_count;
    pending.reserve(4096);
    mark_roots();
    sweep_heap();
    sweep_cells();
    rearm_gc_stress();
}

void read_gc_stress_setting() {
    const char* setting = std::getenv("TOLVAR_GC_STRESS");
    gc_stress_interval = setting ? static_cast<uint32_t>(std::strtoul(setting, nullptr, 10)) : 0;
    rearm_gc_stress();
}

void rearm_gc_stress() {
    if (gc_stress_interval == 0 || free_cell_count <= gc_stress_interval + 1) {
        cons_threshold = 2;
        return;
    }
    cons_threshold = free_cell_count - gc_stress_interval + 1;
}

static Value p_recycle(Value) {
    collect_garbage(0);
    return no_value;
}

void collector_module_init() {
    define_global("Recycle-Sound", t_object);
    register_subr1("recycle", p_recycle);
}

}  // namespace tolvar
