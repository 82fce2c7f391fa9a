// Bytes placed so that the last one is the last readable byte before a
// page no one may read or write: a read or a write past the data faults
// at once.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tolvar::test {

class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t capacity) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        span_ = (capacity + page_ - 1) / page_ * page_;
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, span_ + page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base_ + span_, page_, PAGE_NOACCESS, &old);
    }
    ~GuardedBuffer() { VirtualFree(base_, 0, MEM_RELEASE); }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    // At most the capacity.
    uint8_t* place(const uint8_t* data, size_t size) {
        uint8_t* start = base_ + span_ - size;
        if (size) std::memcpy(start, data, size);
        return start;
    }

private:
    size_t page_, span_;
    uint8_t* base_;
};

}  // namespace tolvar::test
