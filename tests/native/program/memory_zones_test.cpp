// Sizing of the zones, the free list, heap bodies and growth.
#include <cstring>

#include "core/collector.h"
#include "core/handles.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

struct ZonesGuard {
    ~ZonesGuard() {
        dispose_memory_zones();
        free_all_handles();
    }
};

}  // namespace

TEST(MemorySizing, ZonesHaveTheComputedSizes) {
    ZonesGuard guard;
    // fixed = 16x1000 + 4x10000 + 32 + 4x1000 = 60,032
    // spare = 1,000,000 - 50,000 - 60,032 - 8x10,000 - 100,000 = 709,968
    MemoryProfile p{1000, 10000, 1000, 10000, 100000, 50000, 100000, 1, 1};
    ASSERT_TRUE(setup_memory_zones(p, 1000000));
    EXPECT_EQ(memory_wanted, 1000000u);
    EXPECT_EQ(cell_count, 10000u + 709968 / 800);         // 10,887
    EXPECT_EQ(reserve_bytes, 50000u + 709968 / 100);      // 57,099
    EXPECT_EQ(GetPtrSize(memory_block), 1000000 - 57099);  // 942,901
    EXPECT_EQ(heap_size, 942901u - 60032 - 8 * 10887);     // 795,773
    EXPECT_EQ(static_cast<uint32_t>(heap_limit - heap_start), heap_size);
    EXPECT_EQ(symbol_table_size, 1000u);
    EXPECT_EQ(free_symbol_count, 1000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(symbol_table) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cell_base) % 8, 0u);
    EXPECT_EQ(static_cast<uint32_t>(reinterpret_cast<uint8_t*>(lisp_stack_limit) - reinterpret_cast<uint8_t*>(lisp_stack_base)),
              4u * 10000 - 2000);
    EXPECT_EQ(*trail_top, end_marker);
    EXPECT_EQ(trail_top, prolog_stack_base + 999);
    EXPECT_EQ(reinterpret_cast<Cell*>(cell_base)->word0, 0xFFFFFFFFu);
    EXPECT_LE(heap_limit, memory_block + GetPtrSize(memory_block));
    // The sentinel took the first cell.
    EXPECT_EQ(free_cell_count, cell_count - 1);
    EXPECT_EQ(indirect_chain_head, 8u);
    EXPECT_EQ(indirect_sentinel, 8u);
}

TEST(MemorySizing, CellsStopAtTheCap) {
    ZonesGuard guard;
    MemoryProfile p{100, 2000, 100, 1000, 1000, 1000, 100000, 100, 0};
    ASSERT_TRUE(setup_memory_zones(p, 12u << 20));
    EXPECT_EQ(cell_count, MAX_CELLS);
    EXPECT_GT(heap_size, 3000000u);  // the rest goes to the heap
}

TEST(MemorySizing, ShortageShowsTheAlertInKilobytesAndQuits) {
    struct Case {
        int32_t short_by;
        const char* kilobytes;
    } cases[] = {{1, "1"}, {1023, "1"}, {1024, "2"}, {5000, "5"}};
    for (const Case& c : cases) {
        ZonesGuard guard;
        AlertRecorder alerts(1);
        ExitGuard exit_guard;
        MemoryProfile p{1000, 10000, 1000, 10000, 100000, 50000, 100000, 0, 0};
        uint32_t fixed = 16 * 1000 + 4 * 10000 + 32 + 4 * 1000 + 8 * 10000 + 100000 + 50000;
        int exit_code = -100;
        try {
            setup_memory_zones(p, fixed - c.short_by);
        } catch (const ProcessExit& e) {
            exit_code = e.code;
        }
        EXPECT_EQ(exit_code, 0);
        ASSERT_EQ(alerts.alerts().size(), 1u);
        EXPECT_EQ(alerts.alerts()[0].id, 5000);
        EXPECT_EQ(alerts.alerts()[0].params[0], c.kilobytes) << c.short_by;
        EXPECT_EQ(memory_block, nullptr);
        EXPECT_EQ(handle_bytes, 0u);
    }
}

TEST(MemorySizing, BlockAllocationFailureShowsTheBlockSize) {
    ZonesGuard guard;
    AlertRecorder alerts(1);
    ExitGuard exit_guard;
    static void* (*const platform_alloc)(uint32_t, uint32_t) = seam::global_alloc;
    seam::SeamGuard<void* (*)(uint32_t, uint32_t)> no_memory(seam::global_alloc, [](uint32_t flags, uint32_t bytes) {
        return bytes > 100000 ? nullptr : platform_alloc(flags, bytes);
    });
    MemoryProfile p = small_profile();
    EXPECT_THROW(setup_memory_zones(p, 2u << 20), ProcessExit);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].id, 5000);
    EXPECT_EQ(alerts.alerts()[0].params[0], std::to_string(((2u << 20) - 10000) / 1024));
}

class Cells : public ZonesTest {};

TEST_F(Cells, ConsTakesTheHeadOfTheFreeList) {
    NoGcStress no_stress;
    uint32_t free_before = free_cell_count;
    uint32_t head = free_list;
    Value a = cons(make_fixnum(1), nil);
    EXPECT_EQ(payload_of(a), head);
    EXPECT_EQ(free_cell_count, free_before - 1);
    Value b = cons(make_fixnum(2), a);
    EXPECT_EQ(payload_of(b), head + 8);
    EXPECT_EQ(car(b), make_fixnum(2));
    EXPECT_EQ(cdr(b), a);
    EXPECT_TRUE(is_pair(b));
    EXPECT_FALSE(is_pair(nil));
}

TEST_F(Cells, BodiesAreEvenAndChained) {
    NoGcStress no_stress;
    uint8_t* top = heap_top;
    ensure_heap_space(7);
    std::memcpy(heap_top, "abcdef", 7);
    Value s = alloc_indirect(7, T_STRING, H_STRING);
    EXPECT_EQ(heap_top, top + 8);
    EXPECT_STREQ(string_chars(s), "abcdef");
    EXPECT_EQ(header_tag(s), uint32_t(H_STRING));
    // The former sentinel became the indirect; it links to the new sentinel.
    EXPECT_EQ(payload_of(s), indirect_chain_head);
    EXPECT_EQ(header_data(s), indirect_sentinel);

    Value raw = alloc_raw_block(10);
    uint16_t size;
    std::memcpy(&size, cell_data_bytes(raw), 2);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(tag_of(raw), uint32_t(T_RAW_BLOCK));
    EXPECT_EQ(indirect_body_size(cell_of(raw)), 12u);
    EXPECT_EQ(indirect_body_size(cell_of(s)), 7u);
}

// The size word holds the whole block: the largest block is 65,535 bytes;
// one more is refused before anything is committed, and the heap stays
// walkable after both.
TEST_F(Cells, RawBlocksStopWhereTheSizeWordEnds) {
    RootedValue largest(alloc_raw_block(65533));
    uint16_t size;
    std::memcpy(&size, cell_data_bytes(largest), 2);
    EXPECT_EQ(size, 65535);
    EXPECT_EQ(indirect_body_size(cell_of(largest)), 65535u);
    expect_error(ERR_TYPE, [] { alloc_raw_block(65534); });
    RootedValue after(make_string_from_c("after"));
    collect_garbage(0);
    std::memcpy(&size, cell_data_bytes(largest), 2);
    EXPECT_EQ(size, 65535);
    EXPECT_STREQ(string_chars(after), "after");
}

class Growth : public ZonesTest {};

TEST_F(Growth, GrowsByAtLeastFiveThousandCells) {
    NoGcStress no_stress;
    Value s = make_string_from_c("kept across the move");
    Value t = make_string_from_c("and this one");
    uint32_t cells = cell_count, free_cells = free_cell_count;
    uint32_t heap_bytes = heap_size;
    ASSERT_TRUE(grow_cell_zone(10));
    EXPECT_EQ(cell_count, cells + 5000);
    EXPECT_EQ(free_cell_count, free_cells + 5000);
    EXPECT_EQ(heap_size, heap_bytes - 8 * 5000);
    EXPECT_STREQ(string_chars(s), "kept across the move");
    EXPECT_STREQ(string_chars(t), "and this one");
    // The new cells are reachable from the free list.
    uint32_t n = 0;
    for (uint32_t c = free_list; c != 0; c = payload_of(cell_at(c)->word1)) ++n;
    EXPECT_EQ(n, free_cell_count);
    ASSERT_TRUE(grow_cell_zone(6000));
    EXPECT_EQ(cell_count, cells + 11000);
}

TEST_F(Growth, RefusedWhenNotGrowableOrTheHeapIsTooSmall) {
    memory_growable = false;
    EXPECT_FALSE(grow_cell_zone(10));
    memory_growable = true;
    EXPECT_FALSE(grow_cell_zone(heap_free_bytes() / 8 + 1));
    EXPECT_TRUE(grow_cell_zone(heap_free_bytes() / 8));
}

class GrowthNearTheCap : public ZonesTest {
    MemoryProfile profile() override { return {1000, 10000, 1000, 1046000, 100000, 10000, 1000000, 0, 0}; }
    uint32_t total_bytes() override { return 9u << 20; }
};

TEST_F(GrowthNearTheCap, StopsAtOneMillionCells) {
    ASSERT_TRUE(grow_cell_zone(10));
    EXPECT_EQ(cell_count, 1046000u + 2576);
    EXPECT_EQ(cell_count, MAX_CELLS);
    EXPECT_FALSE(grow_cell_zone(10));
}

class Exhaustion : public ZonesTest {
    MemoryProfile profile() override { return {1000, 10000, 1000, 100, 1000, 10000, 1000000, 0, 0}; }
    uint32_t total_bytes() override { return 1u << 20; }
};

TEST_F(Exhaustion, ConsEndsInTheOutOfMemoryAlert) {
    NoGcStress no_stress;
    memory_growable = false;
    AlertRecorder alerts(2);  // Quit
    ExitGuard exit_guard;
    int exit_code = -100;
    uint32_t made = 0;
    Value kept = nil;
    try {
        for (;;) {
            kept = cons(nil, kept);
            ++made;
        }
    } catch (const ProcessExit& e) {
        exit_code = e.code;
    }
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(made, 100u - 1 - 1);  // the sentinel took one; the last one is never given out
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].id, 5600);
}

TEST_F(Exhaustion, HeapShortageEndsInTheOutOfMemoryAlert) {
    AlertRecorder alerts(2);
    ExitGuard exit_guard;
    uint32_t blocks = 0;
    uint32_t heap_bytes = heap_size;
    Value kept = nil;
    try {
        for (;;) {
            kept = cons(alloc_raw_block(60000), kept);
            ++blocks;
        }
    } catch (const ProcessExit&) {
    }
    EXPECT_EQ(blocks, heap_bytes / 60002);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].id, 5600);
}
