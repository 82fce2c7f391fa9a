/*
 * Serves the engine's memory calls from the C heap and keeps two registries, one of handle records
 * and one of fixed blocks, so an address is looked up before it is read or freed. Handles start in
 * make_handle, change size in resize_handle and end in free_handle; pointers go through new_ptr
 * and dispose_ptr. The entries put into the call table wrap these and leave their result in
 * last_memory_error, which mem_error reads back. The registries and the error have no lock, so
 * calls must not overlap on several threads.
 */
#include "ui/movie/engine/engine_memory.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "ui/movie/engine/engine_objects.h"

namespace tolvar::engine {

// handle_record, resize_handle, free_handle, block_size and block_move do not touch this; the
// entries that use them set it.
qt::OSErr last_memory_error = 0;

namespace {

// A static inside the function is built on first use, so no other file's static initialisation can
// reach it too early.
std::unordered_set<HandleRecord*>& handles() {
    static std::unordered_set<HandleRecord*> live;
    return live;
}
std::unordered_map<const void*, uint32_t>& blocks() {
    static std::unordered_map<const void*, uint32_t> live;
    return live;
}

qt::OSErr set_error(qt::OSErr code) { return last_memory_error = code; }

// A block of the size, never null for size 0.
char* allocate(uint32_t size) { return static_cast<char*>(std::malloc(size ? size : 1)); }

// The registries answer a memory failure as no memory.
template <typename F>
bool registered(F insert) {
    // An insert can throw when memory runs out. Turning that into false lets make_handle and
    // new_ptr free their raw blocks.
    try {
        insert();
        return true;
    } catch (...) {
        return false;
    }
}

// Needs two blocks, record and bytes, plus a place in the registry; if one of the three fails,
// both blocks are freed, and free accepts the null one. The result is the address of the record's
// first field, which equals the record's own address, so handle_record can cast it back.
qt::Handle make_handle(uint32_t size, bool clear) {
    if (size > MAX_BLOCK) return set_error(qt::MEMORY_FULL), nullptr;
    auto* r = static_cast<HandleRecord*>(std::malloc(sizeof(HandleRecord)));
    char* bytes = allocate(size);
    if (!r || !bytes || !registered([&] { handles().insert(r); })) {
        std::free(r);
        std::free(bytes);
        set_error(qt::MEMORY_FULL);
        return nullptr;
    }
    if (clear) std::memset(bytes, 0, size);
    *r = HandleRecord{bytes, size, 0};
    count_live(1);
    set_error(qt::NO_ERR);
    return &r->bytes;
}

qt::Handle new_handle(qt::Size size) {
    if (size < 0) return set_error(qt::PARAMETER_ERROR), nullptr;
    return make_handle(uint32_t(size), false);
}

qt::Handle new_handle_clear(qt::Size size) {
    if (size < 0) return set_error(qt::PARAMETER_ERROR), nullptr;
    return make_handle(uint32_t(size), true);
}

qt::Ptr new_ptr(qt::Size size) {
    // A negative size answers memory full here, where new_handle answers a parameter error.
    if (size < 0 || uint32_t(size) > MAX_BLOCK) return set_error(qt::MEMORY_FULL), nullptr;
    char* block = allocate(uint32_t(size));
    if (!block || !registered([&] { blocks()[block] = uint32_t(size); })) {
        std::free(block);
        set_error(qt::MEMORY_FULL);
        return nullptr;
    }
    count_live(1);
    set_error(qt::NO_ERR);
    return block;
}

void dispose_ptr(qt::Ptr block) {
    // Found by exact start address: a pointer into the middle of a block, or one already disposed,
    // is refused before free sees it.
    auto it = blocks().find(block);
    if (it == blocks().end()) {
        set_error(qt::PARAMETER_ERROR);
        return;
    }
    blocks().erase(it);
    std::free(block);
    count_live(-1);
    set_error(qt::NO_ERR);
}

void h_lock(qt::Handle h) {
    HandleRecord* r = handle_record(h);
    // A flag and not a count: one h_unlock undoes several h_lock calls.
    if (r) r->locked = 1;
    set_error(r ? qt::NO_ERR : qt::NIL_HANDLE);
}

void h_unlock(qt::Handle h) {
    HandleRecord* r = handle_record(h);
    if (r) r->locked = 0;
    set_error(r ? qt::NO_ERR : qt::NIL_HANDLE);
}

void dispose_handle(qt::Handle h) {
    // free_handle ignores an unknown handle silently, so the check is made here to report it.
    if (!handle_record(h)) {
        set_error(qt::NIL_HANDLE);
        return;
    }
    free_handle(h);
    set_error(qt::NO_ERR);
}

qt::Size get_handle_size(qt::Handle h) {
    HandleRecord* r = handle_record(h);
    set_error(r ? qt::NO_ERR : qt::NIL_HANDLE);
    // The cast cannot go negative, as sizes stay at or below MAX_BLOCK, 268435456.
    return r ? static_cast<qt::Size>(r->size) : 0;
}

// Moves bytes between blocks the caller owns, as the Macintosh's does: no
// check but overlap.
void block_move(const void* source, void* destination, qt::Size size) {
    if (size > 0 && source && destination) std::memmove(destination, source, size_t(size));
}

qt::OSErr ptr_to_hand(const void* source, qt::Handle* handle, int32_t size) {
    // A null source is accepted only with size 0.
    if (!handle || size < 0 || (!source && size > 0)) return set_error(qt::PARAMETER_ERROR);
    *handle = new_handle_of(source, uint32_t(size));
    return set_error(*handle ? qt::NO_ERR : qt::MEMORY_FULL);
}

// The bytes appended to the handle's.
qt::OSErr append(qt::Handle h, const void* bytes, uint32_t size) {
    HandleRecord* r = handle_record(h);
    if (!r) return set_error(qt::NIL_HANDLE);
    // Written as a subtraction so that no sum can wrap: r->size is at most MAX_BLOCK. With 200 MB
    // held, up to 56 MB more is taken.
    if (size > MAX_BLOCK - r->size) return set_error(qt::MEMORY_FULL);
    uint32_t at = r->size;
    // The bytes may be the handle's own: copied before they move.
    char* copy = allocate(size);
    if (!copy) return set_error(qt::MEMORY_FULL);
    std::memcpy(copy, bytes, size);
    bool grown = resize_handle(h, at + size);
    // The record stays where it is when its bytes move, so r is still good, but r->bytes must be
    // read again after the resize.
    if (grown) std::memcpy(r->bytes + at, copy, size);
    std::free(copy);
    return set_error(grown ? qt::NO_ERR : qt::MEMORY_FULL);
}

qt::OSErr hand_and_hand(qt::Handle appended, qt::Handle handle) {
    HandleRecord* a = handle_record(appended);
    if (!a) return set_error(qt::NIL_HANDLE);
    return append(handle, a->bytes, a->size);
}

qt::OSErr ptr_and_hand(const void* source, qt::Handle handle, int32_t size) {
    if (size < 0 || (!source && size > 0)) return set_error(qt::PARAMETER_ERROR);
    return append(handle, source, uint32_t(size));
}

qt::OSErr mem_error() { return last_memory_error; }

}  // namespace

HandleRecord* handle_record(qt::Handle h) {
    // The cast pointer is only compared with the registry; it is not read unless it is found
    // there.
    auto* r = reinterpret_cast<HandleRecord*>(h);
    return h && handles().count(r) ? r : nullptr;
}

bool handle_bytes(qt::Handle h, uint8_t*& bytes, uint32_t& size) {
    HandleRecord* r = handle_record(h);
    if (!r) return false;
    bytes = reinterpret_cast<uint8_t*>(r->bytes);
    size = r->size;
    return true;
}

qt::Handle new_handle_of(const void* bytes, uint32_t size) {
    qt::Handle h = make_handle(size, bytes == nullptr);
    if (h && bytes && size) std::memcpy(*h, bytes, size);
    return h;
}

bool resize_handle(qt::Handle h, uint32_t size) {
    HandleRecord* r = handle_record(h);
    if (!r || size > MAX_BLOCK) return false;
    // On failure realloc leaves the old block alone, so the record still holds. Size 0 asks for 1
    // byte, since realloc with 0 may free the block.
    char* grown = static_cast<char*>(std::realloc(r->bytes, size ? size : 1));
    if (!grown) return false;
    // Growing from 10 to 16 bytes clears bytes 10 to 15; shrinking clears nothing.
    if (size > r->size) std::memset(grown + r->size, 0, size - r->size);
    r->bytes = grown;
    r->size = size;
    return true;
}

void free_handle(qt::Handle h) {
    HandleRecord* r = handle_record(h);
    if (!r) return;
    handles().erase(r);
    std::free(r->bytes);
    std::free(r);
    count_live(-1);
}

int64_t block_size(const void* block) {
    auto it = blocks().find(block);
    // The 64-bit result keeps -1 apart from every 32-bit size.
    return it == blocks().end() ? -1 : it->second;
}

void fill_memory_entries(qt::Calls& calls) {
    calls.mem_error = mem_error;
    calls.new_handle = new_handle;
    calls.new_handle_clear = new_handle_clear;
    calls.new_ptr = new_ptr;
    calls.h_lock = h_lock;
    calls.h_unlock = h_unlock;
    calls.dispose_handle = dispose_handle;
    calls.get_handle_size = get_handle_size;
    calls.block_move = block_move;
    calls.ptr_to_hand = ptr_to_hand;
    calls.hand_and_hand = hand_and_hand;
    calls.ptr_and_hand = ptr_and_hand;
    calls.dispose_ptr = dispose_ptr;
}

void close_memory() {
    // Frees directly and not through free_handle, whose erase would invalidate the iterator of
    // this loop.
    for (HandleRecord* r : handles()) {
        std::free(r->bytes);
        std::free(r);
    }
    handles().clear();
    for (auto& b : blocks()) std::free(const_cast<void*>(b.first));
    blocks().clear();
    last_memory_error = 0;
}

}  // namespace tolvar::engine
