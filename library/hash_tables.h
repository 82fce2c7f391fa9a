// Hash tables keyed by symbols: a box {header 0x1A, address of a fixed
// block} whose block holds one value for every record of the symbol table,
// the slot of a symbol being its record number. An empty slot holds
// end_marker. The block belongs to the box alone: the collector frees it
// when the box dies.
#pragma once

#include "core/value.h"

namespace tolvar {

inline bool is_hash_table(Value v) { return tag_of(v) == T_HASH_TABLE; }

// Error 9 with nil when the block cannot be had.
Value make_hash_table();
// A key that is no symbol raises error 2 with it.
Value hash_table_get(Value table, Value key, Value fallback);
void hash_table_put(Value table, Value key, Value value);

}  // namespace tolvar
