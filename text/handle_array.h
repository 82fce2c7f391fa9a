// The storage of a text object: arrays of records in handles of the handle
// manager, each kept locked for the life of its owner with the address of
// its first record at hand. Growing unlocks the handle, resizes it and locks
// it again, so the address is taken afresh after every growth.
//
// Failing storage (a handle that cannot be made or resized, a full handle
// table, a size past 2 GB) raises error 9 and leaves the array as it was:
// the same handle, the same records, the same capacity. The arrays are
// plain records without destructors, like the object holding them.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/errors.h"
#include "core/handles.h"

namespace tolvar {

// A locked handle of bytes.
struct LockedBlock {
    Handle handle = 0;
    uint8_t* bytes = nullptr;
    uint32_t size = 0;

    // A new handle of that size, zero-filled; error 9 when it cannot be had.
    void allocate(uint64_t new_size);
    // The size changed, the bytes kept up to the smaller size and the new
    // ones zeroed; error 9, unchanged, when it cannot be had.
    void resize(uint64_t new_size);
    // Unlocked and disposed; nothing when there is none.
    void dispose();
};

// An array of trivially copyable records in a locked block.
template <typename T>
struct HandleArray {
    LockedBlock block;

    T* items() const { return reinterpret_cast<T*>(block.bytes); }
    T& operator[](int32_t i) const { return items()[i]; }
    bool exists() const { return block.handle != 0; }
    // The number of records the block holds.
    int32_t room() const { return static_cast<int32_t>(block.size / sizeof(T)); }

    void allocate(int64_t records) { block.allocate(bytes_for(records)); }
    // At least that many records; nothing when there are enough.
    void ensure(int64_t records) {
        if (records > room()) block.resize(bytes_for(records));
    }
    void resize(int64_t records) { block.resize(bytes_for(records)); }
    void dispose() { block.dispose(); }

    // Records [i, i + count) moved to [i + by, ...) in place.
    void move(int32_t i, int32_t count, int32_t by) {
        if (count > 0 && by != 0) std::memmove(items() + i + by, items() + i, sizeof(T) * static_cast<uint32_t>(count));
    }

    // Of records [0, count) ordered by their start: the last one starting
    // at or before the offset (0 when none does).
    int32_t last_starting_by(int32_t count, int32_t offset) const {
        int32_t low = 0, high = count - 1;
        while (low < high) {
            int32_t mid = low + (high - low + 1) / 2;
            if (items()[mid].start <= offset) low = mid;
            else high = mid - 1;
        }
        return low;
    }

private:
    static uint64_t bytes_for(int64_t records) {
        return records < 0 ? 0 : static_cast<uint64_t>(records) * sizeof(T);
    }
};

}  // namespace tolvar
