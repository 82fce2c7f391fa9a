// The handle manager: allocation, locking, resizing, purging, disposal.
#include <cstring>
#include <set>

#include "core/handles.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

class Handles : public ZonesTest {};

using AllocSeam = seam::SeamGuard<void* (*)(uint32_t, uint32_t)>;
using ReallocSeam = seam::SeamGuard<void* (*)(void*, uint32_t, uint32_t)>;

static void* fail_alloc(uint32_t, uint32_t) { return nullptr; }
static void* fail_realloc(void*, uint32_t, uint32_t) { return nullptr; }

TEST_F(Handles, EmptyHandle) {
    Handle h = NewHandle(0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_TRUE(handle_is_empty(h));
    expect_error(ERR_EMPTY_HANDLE, nil, [&] { HLock(h); });
    HUnlock(h);  // nothing for an empty handle
    DisposeHandle(h);
}

TEST_F(Handles, LockResizeKeepsTheBytes) {
    Handle h = NewHandle(100);
    uint32_t bytes = handle_bytes;
    std::memset(HLock(h), 0xAB, 100);
    HUnlock(h);
    ASSERT_EQ(SetHandleSize(h, 5000), 0);
    EXPECT_EQ(GetHandleSize(h), 5000);
    EXPECT_EQ(handle_bytes, bytes + 4900);
    uint8_t* p = HLock(h);
    EXPECT_EQ(p[0], 0xAB);
    EXPECT_EQ(p[99], 0xAB);
    HUnlock(h);
    ASSERT_EQ(SetHandleSize(h, 0), 0);
    EXPECT_TRUE(handle_is_empty(h));
    EXPECT_EQ(handle_bytes, bytes - 100);
    ASSERT_EQ(SetHandleSize(h, 8), 0);
    EXPECT_EQ(GetHandleSize(h), 8);
}

TEST_F(Handles, FailedResizeKeepsTheOldBlock) {
    Handle h = NewHandle(64);
    std::memcpy(HLock(h), "sixty-four bytes of data", 25);
    HUnlock(h);
    uint32_t bytes = handle_bytes;
    {
        ReallocSeam no_realloc(seam::global_realloc, fail_realloc);
        EXPECT_EQ(SetHandleSize(h, 1u << 20), 1);
        expect_error(ERR_MEMORY, nil, [&] { set_handle_size_or_fail(h, 1u << 20); });
    }
    EXPECT_EQ(GetHandleSize(h), 64);
    EXPECT_EQ(handle_bytes, bytes);
    EXPECT_STREQ(reinterpret_cast<char*>(HLock(h)), "sixty-four bytes of data");
    HUnlock(h);

    Handle empty = NewHandle(0);
    {
        AllocSeam no_alloc(seam::global_alloc, fail_alloc);
        EXPECT_EQ(SetHandleSize(empty, 10), 1);
    }
    EXPECT_EQ(GetHandleSize(empty), 0);
    EXPECT_TRUE(handle_is_empty(empty));
}

TEST_F(Handles, FailedAllocationGivesTheEntryBack) {
    Handle first = NewHandle(4);
    DisposeHandle(first);
    {
        AllocSeam no_alloc(seam::global_alloc, fail_alloc);
        EXPECT_EQ(NewHandle(100), 0u);
        expect_error(ERR_MEMORY, nil, [] { new_handle_or_fail(100); });
        EXPECT_EQ(NewPtr(100), nullptr);
    }
    // The entry comes back under the generation its disposal gave it: the
    // failed allocations gave no number out.
    EXPECT_EQ(NewHandle(4), first + (1u << HANDLE_GENERATION_SHIFT));
}

// The entry is given out again, under another number: the old number names
// no handle, for every routine.
TEST_F(Handles, DisposedEntryIsTheNextGivenOut) {
    Handle a = NewHandle(10), b = NewHandle(10);
    DisposeHandle(a);
    Handle a2 = NewHandle(1);
    EXPECT_EQ(handle_index(a2), handle_index(a));
    EXPECT_NE(a2, a);
    DisposeHandle(b);
    Handle b2 = NewHandle(0);
    EXPECT_EQ(handle_index(b2), handle_index(b));
    EXPECT_NE(b2, b);

    EXPECT_FALSE(handle_is_live(a));
    EXPECT_TRUE(handle_is_live(a2));
    EXPECT_EQ(GetHandleSize(a), 0);
    EXPECT_EQ(SetHandleSize(a, 4), 1);
    expect_error(ERR_EMPTY_HANDLE, nil, [&] { HLock(a); });
    DisposeHandle(a);
    EXPECT_TRUE(handle_is_live(a2)) << "disposing the old number leaves the new handle";
    EXPECT_EQ(GetHandleSize(a2), 1);
    // Fixed blocks keep their own number in their first word.
    Ptr p = NewPtr(8);
    DisposePtr(p);
    Ptr q = NewPtr(8);
    EXPECT_EQ(GetPtrSize(q), 8);
    DisposePtr(q);
}

TEST_F(Handles, DisposingNothingOrTwiceIsIgnored) {
    Handle a = NewHandle(10);
    DisposeHandle(a);
    DisposeHandle(a);
    DisposeHandle(0);
    DisposeHandle(12345);
    DisposeHandle(0xFFFFFFFF);
    // The free list is intact: the next handles are distinct live entries.
    std::set<uint32_t> seen;
    for (int i = 0; i < 100; ++i) {
        Handle h = NewHandle(16);
        ASSERT_NE(h, 0u);
        EXPECT_TRUE(seen.insert(handle_index(h)).second) << "entry " << handle_index(h) << " given out twice";
    }
    EXPECT_EQ(seen.count(handle_index(a)), 1u);
}

TEST_F(Handles, TableGrowsByThirtyTwo) {
    int16_t count = handle_count;
    for (int i = 0; i < 40; ++i) NewHandle(0);
    EXPECT_GE(handle_count, count + 32);
    EXPECT_EQ(handle_count % 32, 0);
}

TEST_F(Handles, PurgeEmptiesUnlockedPurgeableBlocksWhenMemoryIsShort) {
    Handle purgeable = NewHandle(1000);
    Handle locked = NewHandle(1000);
    Handle kept = NewHandle(1000);
    HPurge(purgeable);
    HPurge(locked);
    HLock(locked);
    uint32_t free = FreeMem();
    // Enough memory: nothing is purged.
    EXPECT_EQ(PurgeMem(free - 1), free);
    EXPECT_FALSE(handle_is_empty(purgeable));
    EXPECT_EQ(PurgeMem(free + 10), free + 1000);
    EXPECT_TRUE(handle_is_empty(purgeable));
    EXPECT_EQ(GetHandleSize(purgeable), 0);
    EXPECT_FALSE(handle_is_empty(locked));
    EXPECT_FALSE(handle_is_empty(kept));
    HUnlock(locked);
}

TEST_F(Handles, FreeMemCountsAgainstTheImageTotal) {
    Handle h = NewHandle(100);
    uint32_t free = FreeMem();
    SetHandleSize(h, 0);
    EXPECT_EQ(FreeMem(), free + 100);
    seam::SeamGuard<uint64_t (*)()> little(seam::available_virtual_memory, [] { return uint64_t(1000500); });
    EXPECT_EQ(FreeMem(), 500u);
}

TEST_F(Handles, CopiesAndComparisons) {
    Handle h = NewHandle(6);
    std::memcpy(HLock(h), "abcdef", 6);
    HUnlock(h);
    Handle copy = HandToHand(h);
    EXPECT_NE(copy, h);
    EXPECT_TRUE(handles_equal(h, copy));
    HLock(copy)[5] = 'g';
    HUnlock(copy);
    EXPECT_FALSE(handles_equal(h, copy));
    EXPECT_TRUE(handles_equal(NewHandle(0), NewHandle(0)));
}

// Making the copy may purge memory: the source, purgeable, is kept for it.
TEST_F(Handles, ACopyOfAPurgeableHandleHoldsItsBytesWhenMemoryIsShort) {
    Handle h = NewHandle(1000);
    std::memset(HLock(h), 'p', 1000);
    HUnlock(h);
    HPurge(h);
    seam::SeamGuard<uint64_t (*)()> little(seam::available_virtual_memory, [] { return uint64_t(1000500); });
    Handle copy = HandToHand(h);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(GetHandleSize(copy), 1000);
    EXPECT_TRUE(handles_equal(h, copy));
    DisposeHandle(copy);
    DisposeHandle(h);
}

TEST_F(Handles, FixedBlocks) {
    Ptr p = NewPtr(40);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetPtrSize(p), 40);
    std::memset(p, 1, 40);
    uint32_t bytes = handle_bytes;
    DisposePtr(p);
    EXPECT_EQ(handle_bytes, bytes - 44);
    DisposePtr(nullptr);
    uint8_t not_a_block[16] = {};
    DisposePtr(not_a_block + 8);  // ignored
    EXPECT_EQ(handle_bytes, bytes - 44);
}

TEST_F(Handles, DetachAndAdopt) {
    Handle h = NewHandle(32);
    uint32_t bytes = handle_bytes;
    void* block = detach_handle(h);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(handle_bytes, bytes - 32);
    Handle again = adopt_global_handle(block);
    EXPECT_GE(GetHandleSize(again), 32);
    EXPECT_EQ(handle_bytes, bytes - 32 + static_cast<uint32_t>(GetHandleSize(again)));
}

TEST(BlockMoveTest, OverlappingCopiesInBothDirections) {
    char up[] = "0123456789";
    BlockMove(up, up + 3, 5);
    EXPECT_STREQ(up, "0120123489");
    char down[] = "0123456789";
    BlockMove(down + 3, down, 5);
    EXPECT_STREQ(down, "3456756789");
}
