// Handle manager. The table is one movable global block, locked while the
// program runs; free entries form a list through their block field.
#include "core/handles.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "core/memory.h"
#include "core/seams.h"

namespace tolvar {

int16_t handle_count = 0;
uint32_t free_handle = 0;
uint32_t handle_bytes = 0;

static HGLOBAL table_block = nullptr;
static HandleEntry* table = nullptr;

constexpr int32_t FREE_ENTRY = -1;
constexpr uint32_t TABLE_GROWTH = 32;
constexpr uint32_t MAX_HANDLES = 32767;

static HGLOBAL block_of(const HandleEntry& e) { return reinterpret_cast<HGLOBAL>(e.block); }

static unsigned lock_count(HGLOBAL block) { return GlobalFlags(block) & GMEM_LOCKCOUNT; }

static void release_block(HGLOBAL block) {
    for (unsigned n = lock_count(block); n > 0; --n) GlobalUnlock(block);
    GlobalFree(block);
}

bool handle_is_live(Handle h) {
    uint32_t i = handle_index(h);
    return table && i != 0 && i < static_cast<uint32_t>(handle_count) && table[i].size != FREE_ENTRY &&
           table[i].generation == h >> HANDLE_GENERATION_SHIFT;
}

// The entry of a live handle.
static HandleEntry& entry_of(Handle h) { return table[handle_index(h)]; }

// The table grows by 32 entries; the new ones are pushed on the free list
// in index order, so the list starts with the highest new index. Entry 0 is
// never given out.
static void grow_handle_table() {
    uint32_t old_count = static_cast<uint32_t>(handle_count);
    uint32_t new_count = old_count + TABLE_GROWTH;
    if (new_count > MAX_HANDLES) raise_error(ERR_MEMORY, nil);
    uint32_t bytes = new_count * sizeof(HandleEntry);
    if (!table_block) {
        HGLOBAL block = static_cast<HGLOBAL>(seam::global_alloc(GMEM_MOVEABLE, bytes));
        if (!block) raise_error(ERR_MEMORY, nil);
        table_block = block;
    } else {
        GlobalUnlock(table_block);
        HGLOBAL block = static_cast<HGLOBAL>(seam::global_realloc(table_block, bytes, GMEM_MOVEABLE));
        if (!block) {
            table = static_cast<HandleEntry*>(GlobalLock(table_block));
            raise_error(ERR_MEMORY, nil);
        }
        table_block = block;
    }
    table = static_cast<HandleEntry*>(GlobalLock(table_block));
    for (uint32_t i = std::max<uint32_t>(old_count, 1); i < new_count; ++i) {
        table[i] = {FREE_ENTRY, free_handle, 0, 0};
        free_handle = i;
    }
    if (old_count == 0) table[0] = {FREE_ENTRY, 0, 0, 0};
    handle_count = static_cast<int16_t>(new_count);
}

static Handle take_entry() {
    if (free_handle == 0) grow_handle_table();
    uint32_t i = free_handle;
    HandleEntry& e = table[i];
    free_handle = e.block;
    e.size = 0;
    e.block = 0;
    e.purgeable = 0;
    return i | uint32_t(e.generation) << HANDLE_GENERATION_SHIFT;
}

// Puts the entry first on the free list. An entry whose number was given
// out gets a new generation, so that the old number names nothing.
static void release_entry(Handle h, bool given_out = true) {
    HandleEntry& e = entry_of(h);
    e.size = FREE_ENTRY;
    e.block = free_handle;
    e.purgeable = 0;
    if (given_out) ++e.generation;
    free_handle = handle_index(h);
}

uint32_t FreeMem() {
    if (handle_bytes > memory_wanted) return 0;
    uint64_t avail = seam::available_virtual_memory();
    uint64_t system = avail > 1000000 ? avail - 1000000 : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(memory_wanted - handle_bytes, system));
}

uint32_t PurgeMem(uint32_t needed) {
    uint32_t free = FreeMem();
    if (free > needed || !table) return free;
    for (uint32_t i = 1; i < static_cast<uint32_t>(handle_count); ++i) {
        HandleEntry& e = table[i];
        if (e.size <= 0 || !e.purgeable || lock_count(block_of(e)) != 0) continue;
        GlobalFree(block_of(e));
        free += static_cast<uint32_t>(e.size);
        handle_bytes -= static_cast<uint32_t>(e.size);
        e.size = 0;
        e.block = 0;
    }
    return free;
}

Handle NewHandle(uint32_t size) {
    PurgeMem(size);
    Handle h = take_entry();
    if (size == 0) return h;
    HGLOBAL block = static_cast<HGLOBAL>(seam::global_alloc(GMEM_MOVEABLE, size));
    if (!block) {
        release_entry(h, false);
        return 0;
    }
    entry_of(h).size = static_cast<int32_t>(size);
    entry_of(h).block = reinterpret_cast<uint32_t>(block);
    handle_bytes += size;
    return h;
}

Handle new_handle_or_fail(uint32_t size) {
    Handle h = NewHandle(size);
    if (h == 0) raise_error(ERR_MEMORY, nil);
    return h;
}

int32_t GetHandleSize(Handle h) { return handle_is_live(h) ? entry_of(h).size : 0; }

int SetHandleSize(Handle h, uint32_t size) {
    if (!handle_is_live(h)) return 1;
    if (size > 0x7FFFFFFF) return 1;
    HandleEntry* e = &entry_of(h);
    if (size == 0) {
        if (e->block) {
            handle_bytes -= static_cast<uint32_t>(e->size);
            release_block(block_of(*e));
            e->block = 0;
            e->size = 0;
        }
        return 0;
    }
    PurgeMem(size);
    e = &entry_of(h);
    if (e->block) {
        // A failed reallocation leaves the old block and its bytes in place.
        HGLOBAL block = static_cast<HGLOBAL>(seam::global_realloc(block_of(*e), size, GMEM_MOVEABLE));
        if (!block) return 1;
        handle_bytes += size - static_cast<uint32_t>(e->size);
        e->block = reinterpret_cast<uint32_t>(block);
    } else {
        HGLOBAL block = static_cast<HGLOBAL>(seam::global_alloc(GMEM_MOVEABLE, size));
        if (!block) return 1;
        handle_bytes += size;
        e->block = reinterpret_cast<uint32_t>(block);
    }
    e->size = static_cast<int32_t>(size);
    return 0;
}

void set_handle_size_or_fail(Handle h, uint32_t size) {
    if (SetHandleSize(h, size) != 0) raise_error(ERR_MEMORY, nil);
}

uint8_t* HLock(Handle h) {
    if (!handle_is_live(h) || entry_of(h).block == 0) raise_error(ERR_EMPTY_HANDLE, nil);
    void* address = GlobalLock(block_of(entry_of(h)));
    if (!address) raise_error(ERR_EMPTY_HANDLE, nil);
    return static_cast<uint8_t*>(address);
}

void HUnlock(Handle h) {
    if (handle_is_live(h) && entry_of(h).block) GlobalUnlock(block_of(entry_of(h)));
}

void HPurge(Handle h) {
    if (handle_is_live(h)) entry_of(h).purgeable = 1;
}

void HNoPurge(Handle h) {
    if (handle_is_live(h)) entry_of(h).purgeable = 0;
}

bool handle_is_empty(Handle h) { return !handle_is_live(h) || entry_of(h).block == 0; }

void DisposeHandle(Handle h) {
    if (!handle_is_live(h)) return;
    HandleEntry& e = entry_of(h);
    if (e.block) {
        release_block(block_of(e));
        handle_bytes -= static_cast<uint32_t>(e.size);
    }
    release_entry(h);
}

void* detach_handle(Handle h) {
    if (!handle_is_live(h)) return nullptr;
    HandleEntry& e = entry_of(h);
    HGLOBAL block = block_of(e);
    if (block) {
        for (unsigned n = lock_count(block); n > 0; --n) GlobalUnlock(block);
        handle_bytes -= static_cast<uint32_t>(e.size);
    }
    release_entry(h);
    return block;
}

Handle adopt_global_handle(void* global_block) {
    if (!global_block) return 0;
    Handle h = take_entry();
    uint32_t size = static_cast<uint32_t>(GlobalSize(static_cast<HGLOBAL>(global_block)));
    entry_of(h).size = static_cast<int32_t>(size);
    entry_of(h).block = reinterpret_cast<uint32_t>(global_block);
    handle_bytes += size;
    return h;
}

Handle HandToHand(Handle h) {
    uint32_t size = static_cast<uint32_t>(GetHandleSize(h));
    if (size == 0 || handle_is_empty(h)) return NewHandle(0);
    // Locked, a purgeable source is not purged to make room for its copy.
    uint8_t* from = HLock(h);
    Handle copy = NewHandle(size);
    if (copy) {
        std::memcpy(HLock(copy), from, size);
        HUnlock(copy);
    }
    HUnlock(h);
    return copy;
}

bool handles_equal(Handle a, Handle b) {
    int32_t size = GetHandleSize(a);
    if (size != GetHandleSize(b)) return false;
    if (size == 0) return true;
    HandleLock la(a), lb(b);
    return std::memcmp(la.bytes(), lb.bytes(), static_cast<size_t>(size)) == 0;
}

Ptr NewPtr(uint32_t size) {
    if (size > 0x7FFFFFFB) return nullptr;
    Handle h = NewHandle(size + 4);
    if (h == 0) return nullptr;
    uint8_t* block = HLock(h);
    std::memcpy(block, &h, 4);
    return block + 4;
}

Ptr new_ptr_or_fail(uint32_t size) {
    Ptr p = NewPtr(size);
    if (!p) raise_error(ERR_MEMORY, nil);
    return p;
}

// The handle of a fixed block, or 0 when the address is not one.
static Handle ptr_handle(Ptr p) {
    if (!p) return 0;
    Handle h;
    std::memcpy(&h, p - 4, 4);
    if (!handle_is_live(h) || entry_of(h).block == 0) return 0;
    HGLOBAL block = block_of(entry_of(h));
    bool own = static_cast<uint8_t*>(GlobalLock(block)) + 4 == p;
    GlobalUnlock(block);
    if (!own) return 0;
    return h;
}

void DisposePtr(Ptr p) {
    Handle h = ptr_handle(p);
    if (h) DisposeHandle(h);
}

bool ptr_is_live(Ptr p) { return ptr_handle(p) != 0; }

int32_t GetPtrSize(Ptr p) {
    Handle h = ptr_handle(p);
    return h ? GetHandleSize(h) - 4 : 0;
}

void free_all_handles() {
    if (!table) return;
    for (uint32_t i = 1; i < static_cast<uint32_t>(handle_count); ++i) {
        HandleEntry& e = table[i];
        if (e.size != FREE_ENTRY && e.block) release_block(block_of(e));
    }
    release_block(table_block);
    table_block = nullptr;
    table = nullptr;
    handle_count = 0;
    free_handle = 0;
    handle_bytes = 0;
}

void BlockMove(const void* source, void* destination, uint32_t count) {
    std::memmove(destination, source, count);
}

void dispose_value_handle(Value pointer) {
    Cell* c = cell_of(pointer);
    DisposeHandle(c->word1);
    c->word1 = 0;
}

void dispose_value_ptr(Value pointer) {
    Cell* c = cell_of(pointer);
    DisposePtr(reinterpret_cast<Ptr>(c->word1));
    c->word1 = 0;
}

}  // namespace tolvar
