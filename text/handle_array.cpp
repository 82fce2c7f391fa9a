#include "text/handle_array.h"

namespace tolvar {

// Sizes past this are refused before the handle manager sees them.
constexpr uint64_t LARGEST_BLOCK = 0x7FFFFFF0;

void LockedBlock::allocate(uint64_t new_size) {
    if (new_size > LARGEST_BLOCK) raise_error(ERR_MEMORY, nil);
    // NewHandle gives no block for a size of 0, and HLock wants one.
    uint32_t wanted = new_size == 0 ? 2 : static_cast<uint32_t>(new_size);
    Handle h = NewHandle(wanted);
    if (h == 0) raise_error(ERR_MEMORY, nil);
    uint8_t* locked = HLock(h);
    std::memset(locked, 0, wanted);
    dispose();
    handle = h;
    bytes = locked;
    size = wanted;
}

void LockedBlock::resize(uint64_t new_size) {
    if (!handle) {
        allocate(new_size);
        return;
    }
    if (new_size > LARGEST_BLOCK) raise_error(ERR_MEMORY, nil);
    uint32_t wanted = new_size == 0 ? 2 : static_cast<uint32_t>(new_size);
    if (wanted == size) return;
    HUnlock(handle);
    int failed = SetHandleSize(handle, wanted);
    bytes = HLock(handle);
    if (failed) raise_error(ERR_MEMORY, nil);
    if (wanted > size) std::memset(bytes + size, 0, wanted - size);
    size = wanted;
}

void LockedBlock::dispose() {
    if (!handle) return;
    HUnlock(handle);
    DisposeHandle(handle);
    handle = 0;
    bytes = nullptr;
    size = 0;
}

}  // namespace tolvar
