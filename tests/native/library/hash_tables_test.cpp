// Hash tables own their blocks: the collector gives back the block of a
// dead table, and a loop that makes tables runs in bounded memory.
#include "core/collector.h"
#include "core/handles.h"
#include "library/hash_tables.h"
#include "tests/support/library_test.h"

using namespace tolvar;

class HashTables : public tolvar::test::LibraryTest {};

TEST_F(HashTables, DeadTablesGiveTheirBlocksBack) {
    collect_garbage(0);
    uint32_t before = handle_bytes;
    uint32_t block = 4 * symbol_table_size;
    Value kept = make_hash_table();
    hash_table_put(kept, sym("kept"), num(7));
    uint32_t most = 0;
    for (int i = 0; i < 2000; ++i) {
        Value t = make_hash_table();
        hash_table_put(t, sym("a"), num(i));
        if (handle_bytes - before > most) most = handle_bytes - before;
    }
    // Never more than a heap's worth of blocks waits for the collector.
    EXPECT_LE(most, heap_size + 3 * (block + 8));
    collect_garbage(0);
    EXPECT_LE(handle_bytes - before, block + 8);
    EXPECT_EQ(hash_table_get(kept, sym("kept"), nil), num(7));
    EXPECT_EQ(hash_table_get(kept, sym("a"), nil), nil);
}
