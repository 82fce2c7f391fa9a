// Handles and fixed blocks in the manner of the Macintosh Memory Manager,
// over Windows movable global memory. A Handle is an index into the handle
// table (0 is no handle) in its low 16 bits and the generation of that entry
// in its high 16 bits; a Ptr is a locked block whose first word holds its
// own handle.
//
// A disposed entry is the next one given out, under a new generation, so a
// handle number kept after its disposal names no handle: every routine
// takes it for a free entry (handle_is_live answers false).
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

using Handle = uint32_t;
using Ptr = uint8_t*;

struct HandleEntry {
    int32_t size;         // bytes; 0 for an empty handle; -1 for a free entry
    uint32_t block;       // global memory handle, or the next free entry
    uint8_t purgeable;    // 1 when a purge may free the block
    uint16_t generation;  // raised each time the entry is freed
};

constexpr uint32_t HANDLE_INDEX_MASK = 0xFFFF;
constexpr uint32_t HANDLE_GENERATION_SHIFT = 16;
inline uint32_t handle_index(Handle h) { return h & HANDLE_INDEX_MASK; }

extern int16_t handle_count;
extern uint32_t free_handle;  // the index of the first free entry, 0 when none
extern uint32_t handle_bytes;

Handle NewHandle(uint32_t size);
Handle new_handle_or_fail(uint32_t size);
int32_t GetHandleSize(Handle h);
// Answers 1 when the new size cannot be had; the handle then keeps its old
// block, size and bytes.
int SetHandleSize(Handle h, uint32_t size);
void set_handle_size_or_fail(Handle h, uint32_t size);
uint8_t* HLock(Handle h);
void HUnlock(Handle h);
void HPurge(Handle h);
void HNoPurge(Handle h);
bool handle_is_empty(Handle h);
bool handle_is_live(Handle h);
// Ignores 0, a free entry and a number that is no handle.
void DisposeHandle(Handle h);
void* detach_handle(Handle h);
Handle adopt_global_handle(void* global_block);
Handle HandToHand(Handle h);
bool handles_equal(Handle a, Handle b);

Ptr NewPtr(uint32_t size);
Ptr new_ptr_or_fail(uint32_t size);
void DisposePtr(Ptr p);
int32_t GetPtrSize(Ptr p);
// The address is a fixed block NewPtr made and not yet disposed of.
bool ptr_is_live(Ptr p);

uint32_t PurgeMem(uint32_t needed);
uint32_t FreeMem();
void free_all_handles();

// Overlap-safe byte copies; mind the argument orders: BlockMove takes the
// source first, mem_move the destination first.
void BlockMove(const void* source, void* destination, uint32_t count);
inline void mem_move(void* destination, const void* source, uint32_t count) { BlockMove(source, destination, count); }

void dispose_value_handle(Value pointer);
void dispose_value_ptr(Value pointer);

// A locked view of a handle's bytes for the length of a scope.
class HandleLock {
public:
    explicit HandleLock(Handle h) : handle_(h), bytes_(HLock(h)) {}
    ~HandleLock() { HUnlock(handle_); }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;
    uint8_t* bytes() const { return bytes_; }

private:
    Handle handle_;
    uint8_t* bytes_;
};

// A handle disposed of when the scope ends, unless it was taken back first.
class OwnedHandle {
public:
    explicit OwnedHandle(Handle h) : handle_(h) {}
    ~OwnedHandle() { DisposeHandle(handle_); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    Handle get() const { return handle_; }
    Handle release() {
        Handle h = handle_;
        handle_ = 0;
        return h;
    }

private:
    Handle handle_;
};

}  // namespace tolvar
