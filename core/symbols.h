// The symbol table: one open-addressing hash table of 16-byte records in the
// symbol zone. A symbol value is tag 8 | the byte offset of its record, so
// symbols never move and compare by word.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "core/value.h"

namespace tolvar {

struct SymbolRecord {
    Value name;        // string value; 0 marks a free entry
    Value value;       // global value; no_value when unbound
    uint32_t owner;    // sole defining class, 0 none, end_marker several
    uint16_t selector; // index in class tables, 0xFFFF none
    uint16_t keyword;  // cached keyword correspondence, 0xFFFF none
};
static_assert(sizeof(SymbolRecord) == 16);

constexpr uint16_t NO_INDEX = 0xFFFF;

inline SymbolRecord* symbol_record(Value symbol) {
    return reinterpret_cast<SymbolRecord*>(symbol_table + payload_of(symbol));
}
inline Value symbol_of_index(uint32_t index) { return make_value(T_SYMBOL, index * 16); }
inline uint32_t symbol_index(Value symbol) { return payload_of(symbol) / 16; }
inline const char* symbol_name(Value symbol) {
    return reinterpret_cast<const char*>(cell_data_bytes(symbol_record(symbol)->name));
}
inline Value symbol_global_value(Value symbol) { return symbol_record(symbol)->value; }
inline void set_symbol_global_value(Value symbol, Value v) { symbol_record(symbol)->value = v; }

// Clears every entry (memory set-up).
void reset_symbol_table();

uint32_t symbol_hash(const char* name);
// The symbol of that name, made when absent. A bound value is never
// overwritten here, so the first registration of a name wins. A full table
// raises error 9 with the name.
Value intern_symbol(const char* name, Value value, bool literal);
inline Value define_global(const char* literal, Value value) { return intern_symbol(literal, value, true); }
Value intern_copy(const char* name, Value value);
// The existing symbol of that name, or nil; never interns.
Value find_symbol(const char* name);

Value make_keyword(const char* bare_name);
Value intern_keyword(const char* literal_with_colon);

// The symbol index of compiled code: entries 0-7 fixed, then the SYMB names.
extern Value* symbol_index_table;
extern int32_t symbol_index_count;  // entries in the table, 0 when none
void load_symbol_index(uint32_t symb_handle);

// Symbols the core compares against, interned by their modules.
extern Value sym_t;
extern Value sym_nil;
extern Value sym_toplevel;
extern Value sym_cancel;

}  // namespace tolvar
