// Interning, keywords and the symbol index of compiled code.
#include "core/symbols.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/handles.h"
#include "core/strings.h"

namespace tolvar {

Value* symbol_index_table = nullptr;
int32_t symbol_index_count = 0;

Value sym_t = nil;
Value sym_nil = nil;
Value sym_toplevel = nil;
Value sym_cancel = nil;

static SymbolRecord* entry(uint32_t i) { return reinterpret_cast<SymbolRecord*>(symbol_table) + i; }

// The table's own hash clusters names that differ only in their last
// characters, so a lookup that probed the table alone would compare a long
// run of names. Two native structures beside the table answer the same
// questions as that probe without walking the runs:
// - by_name, an open-addressing index from a well-spread hash of the name
//   to the entry that holds it (entry + 1; 0 empty);
// - next_free, for every entry, an entry at or after it from which the
//   first free entry is found by following the links (set-union with path
//   halving; entry symbol_table_size stands for "none up to the end").
// Entries are only ever filled, never freed, between two resets, so with
// linear probing the probe's answer is the name's entry when it is there
// and the first free entry from the table's hash otherwise.
static std::vector<uint32_t> by_name;
static std::vector<uint32_t> next_free;

static uint32_t spread_hash(const char* name) {
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) h = (h ^ *p) * 16777619u;
    return h ^ (h >> 15);
}

void reset_symbol_table() {
    for (uint32_t i = 0; i < symbol_table_size; ++i) *entry(i) = {0, 0, 0, NO_INDEX, NO_INDEX};
    free_symbol_count = symbol_table_size;
    uint32_t capacity = 16;
    while (capacity < 2 * symbol_table_size) capacity *= 2;
    by_name.assign(symbol_table_size ? capacity : 0, 0);
    next_free.resize(symbol_table_size + 1);
    for (uint32_t i = 0; i <= symbol_table_size; ++i) next_free[i] = i;
}

uint32_t symbol_hash(const char* name) {
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) h = 2 * h + *p;
    return h % symbol_table_size;
}

static bool same_name(const SymbolRecord* e, const char* name) {
    return std::strcmp(reinterpret_cast<const char*>(cell_data_bytes(e->name)), name) == 0;
}

// The first free entry at or after i, or symbol_table_size.
static uint32_t first_free_from(uint32_t i) {
    while (next_free[i] != i) {
        next_free[i] = next_free[next_free[i]];
        i = next_free[i];
    }
    return i;
}

// Where the name sits in by_name, or the empty place it would take.
static uint32_t name_place(const char* name) {
    uint32_t mask = static_cast<uint32_t>(by_name.size()) - 1;
    uint32_t at = spread_hash(name) & mask;
    while (by_name[at] != 0 && !same_name(entry(by_name[at] - 1), name)) at = (at + 1) & mask;
    return at;
}

// The answer of a probe from the name's hash with wrap-around: the matching
// entry, or the first free one, or -1 when the table is full.
static int32_t probe(const char* name) {
    if (symbol_table_size == 0) return -1;
    if (uint32_t found = by_name[name_place(name)]) return static_cast<int32_t>(found - 1);
    uint32_t i = first_free_from(symbol_hash(name));
    if (i == symbol_table_size) i = first_free_from(0);
    return i == symbol_table_size ? -1 : static_cast<int32_t>(i);
}

// Records a newly filled entry in both structures.
static void note_filled(uint32_t i, const char* name) {
    by_name[name_place(name)] = i + 1;
    next_free[i] = i + 1;
}

// The name may lie in the heap, which making its string can move: it is
// copied out first.
[[noreturn]] static void table_full(const char* name) {
    std::string copy(name);
    raise_error(ERR_MEMORY, make_string_from_c(copy.c_str()));
}

Value intern_symbol(const char* name, Value value, bool literal) {
    int32_t i = probe(name);
    if (i < 0) table_full(name);
    SymbolRecord* e = entry(static_cast<uint32_t>(i));
    if (e->name != 0) {
        if (e->value == no_value) e->value = value;
        return symbol_of_index(static_cast<uint32_t>(i));
    }
    Value name_value;
    if (literal) {
        name_value = make_value(T_STRING, payload_of(cons(PERMANENT_BIT | (H_STRING << TAG_SHIFT),
                                                          reinterpret_cast<uint32_t>(name))));
    } else {
        // The caller has put the name at the heap top with room for it.
        name_value = make_string_from_zone(name);
        cell_of(name_value)->word0 |= PERMANENT_BIT;
    }
    e = entry(static_cast<uint32_t>(i));  // the allocations above never move the table
    e->name = name_value;
    note_filled(static_cast<uint32_t>(i), reinterpret_cast<const char*>(cell_data_bytes(name_value)));
    e->value = value;
    --free_symbol_count;
    return symbol_of_index(static_cast<uint32_t>(i));
}

Value intern_copy(const char* name, Value value) {
    // The name may lie in the heap, which making room can move: copy it out
    // first, then to the heap top.
    std::string copy(name);
    if (copy.size() > MAX_STRING_LENGTH) raise_error(ERR_TYPE, nil);
    ensure_string_space(static_cast<uint32_t>(copy.size()));
    std::memcpy(heap_top, copy.c_str(), copy.size() + 1);
    return intern_symbol(reinterpret_cast<const char*>(heap_top), value, false);
}

Value find_symbol(const char* name) {
    int32_t i = probe(name);
    if (i < 0 || entry(static_cast<uint32_t>(i))->name == 0) return nil;
    return symbol_of_index(static_cast<uint32_t>(i));
}

Value make_keyword(const char* bare_name) {
    char buffer[256];
    size_t length = std::strlen(bare_name);
    if (length > 254) {
        std::string copy(bare_name);
        raise_error(ERR_TYPE, make_string_from_c(copy.c_str()));
    }
    buffer[0] = ':';
    std::memcpy(buffer + 1, bare_name, length + 1);
    Value keyword = intern_copy(buffer, no_value);
    set_symbol_global_value(keyword, keyword);
    return keyword;
}

Value intern_keyword(const char* literal_with_colon) {
    return make_keyword(literal_with_colon[0] == ':' ? literal_with_colon + 1 : literal_with_colon);
}

static const char* const fixed_index_names[8] = {"define", "quote", "set!", "t", "nil", "defslot", "when", "let"};

static void dispose_symbol_index() {
    if (symbol_index_table) DisposePtr(reinterpret_cast<Ptr>(symbol_index_table));
    symbol_index_table = nullptr;
    symbol_index_count = 0;
}

void load_symbol_index(uint32_t symb_handle) {
    dispose_symbol_index();
    if (symb_handle == 0) return;
    // The resource comes from the image: its count and every name must lie
    // inside the handle.
    int32_t size = GetHandleSize(symb_handle);
    if (size < 2) raise_error(ERR_TYPE, nil);
    int32_t count;
    {
        HandleLock lock(symb_handle);
        count = static_cast<int16_t>(read_be16(lock.bytes()));
    }
    if (count < 0) raise_error(ERR_TYPE, make_fixnum(count));
    Value* table = reinterpret_cast<Value*>(new_ptr_or_fail(4u * static_cast<uint32_t>(count) + 32));
    for (int i = 0; i < 8; ++i) table[i] = define_global(fixed_index_names[i], no_value);
    symbol_index_table = table;
    symbol_index_count = 8;
    int32_t offset = 2;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        {
            HandleLock lock(symb_handle);
            const char* base = reinterpret_cast<const char*>(lock.bytes());
            const void* end = offset < size ? std::memchr(base + offset, 0, static_cast<size_t>(size - offset)) : nullptr;
            if (!end) {
                dispose_symbol_index();
                raise_error(ERR_TYPE, make_fixnum(i));
            }
            name.assign(base + offset, static_cast<const char*>(end));
            offset += static_cast<int32_t>(name.size()) + 1;
        }
        Value symbol = intern_copy(name.c_str(), no_value);
        if (name[0] == ':') set_symbol_global_value(symbol, symbol);
        table[8 + i] = symbol;
        symbol_index_count = 9 + i;
    }
}

}  // namespace tolvar
