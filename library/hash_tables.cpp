#include "library/hash_tables.h"

#include "core/collector.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/handles.h"
#include "core/memory.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "library/modules.h"

namespace tolvar {

static Value* table_slots(Value table) { return cell_data_pointer<Value>(table); }

// The blocks live outside the zones, so making them does not by itself
// bring the collector round: after blocks worth a heap have been made
// since the last collection, one runs first, and the blocks of the tables
// it finds dead come back.
static uint32_t block_bytes_since_collection = 0;
static uint32_t collections_seen = 0;

static Ptr new_table_block(uint32_t bytes) {
    if (collections_seen != collection_count) block_bytes_since_collection = 0;
    if (block_bytes_since_collection > heap_size) collect_garbage(0);
    Ptr block = NewPtr(bytes);
    if (!block) {
        collect_garbage(0);
        block = NewPtr(bytes);
    }
    if (collections_seen != collection_count) {
        collections_seen = collection_count;
        block_bytes_since_collection = 0;
    }
    block_bytes_since_collection += bytes;
    return block;
}

Value make_hash_table() {
    // The box first, so that a failing allocation leaves no block behind.
    Value table = make_box(T_HASH_TABLE, H_HASH_TABLE << TAG_SHIFT, 0);
    uint32_t n = symbol_table_size;
    Ptr block = new_table_block(4 * n);
    if (!block) raise_error(ERR_MEMORY, nil);
    Value* slots = reinterpret_cast<Value*>(block);
    for (uint32_t i = 0; i < n; ++i) slots[i] = end_marker;
    cell_of(table)->word1 = reinterpret_cast<uint32_t>(block);
    return table;
}

static Value* key_slot(Value table, Value key) {
    if (!is_hash_table(table)) raise_error(ERR_TYPE, table);
    if (!is_symbol(key) || symbol_index(key) >= symbol_table_size) raise_error(ERR_TYPE, key);
    return table_slots(table) + symbol_index(key);
}

Value hash_table_get(Value table, Value key, Value fallback) {
    Value v = *key_slot(table, key);
    return v == end_marker ? fallback : v;
}

void hash_table_put(Value table, Value key, Value value) { *key_slot(table, key) = value; }

static Value p_new_hash() { return make_hash_table(); }
static Value p_hash_ref(Value table, Value key, Value fallback) { return hash_table_get(table, key, fallback); }

static Value p_hash_set(Value table, Value key, Value value) {
    hash_table_put(table, key, value);
    return no_value;
}

// In the order of the symbol table's records. The block never moves; the
// slot is read afresh after each call, which may change the table.
static Value p_for_each_hash(Value function, Value table) {
    if (!is_hash_table(table)) raise_error(ERR_TYPE, table);
    for (uint32_t i = 0; i < symbol_table_size; ++i) {
        Value v = table_slots(table)[i];
        if (v != end_marker) apply_value(function, symbol_of_index(i), v);
    }
    return no_value;
}

void hash_tables_module_init() {
    register_subr0("new-hash", p_new_hash);
    register_subr3("hash-ref", p_hash_ref);
    register_subr3("hash-set!", p_hash_set);
    register_subr2("for-each-hash", p_for_each_hash);
}

}  // namespace tolvar
