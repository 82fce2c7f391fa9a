// The engine's memory manager (group 0x15): QuickTime's handles and
// pointers, apart from the program's. A handle is the address of the
// first field of its record, the master pointer to its bytes, which move
// only when the handle's size changes; a pointer is a fixed block. Both
// are counted alive until disposed, and only those the engine made are
// taken: any other address answers -109 (a nil handle) or -50 and is never
// read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/movie/quicktime_calls.h"

namespace tolvar::engine {

// The largest block: 256 MB.
constexpr uint32_t MAX_BLOCK = 256u << 20;

// The record of a live handle, or null.
struct HandleRecord {
    char* bytes;  // first: the handle is its address
    uint32_t size;
    uint8_t locked;
};
HandleRecord* handle_record(qt::Handle h);
// The bytes and size of a live handle; false for any other.
bool handle_bytes(qt::Handle h, uint8_t*& bytes, uint32_t& size);

// A new live handle holding a copy of the bytes (none: size zeros); null
// when memory fails.
qt::Handle new_handle_of(const void* bytes, uint32_t size);
// The handle's size changed, its bytes kept as far as they go, new ones
// zero; false (nothing changed) when memory fails.
bool resize_handle(qt::Handle h, uint32_t size);
void free_handle(qt::Handle h);
// The size of a live block the engine's NewPtr made, or -1.
int64_t block_size(const void* block);

// The result of the memory calls (MemError).
extern qt::OSErr last_memory_error;

void fill_memory_entries(qt::Calls& calls);
// Everything still held is freed.
void close_memory();

}  // namespace tolvar::engine
