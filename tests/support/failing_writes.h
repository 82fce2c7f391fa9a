// Writes to open files that fail at a chosen one, through the file-write
// seam: with the seam set to counting_write, the write numbered fail_at
// (counted from 0 in writes_seen) fails as a platform failure and every
// other goes through; fail_at -1 fails none.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/seams.h"

namespace tolvar::test {

inline int writes_seen = 0;
inline int fail_at = -1;

inline uint32_t counting_write(void* file, const void* bytes, uint32_t count) {
    if (writes_seen++ == fail_at) {
        SetLastError(ERROR_WRITE_FAULT);
        return 0;
    }
    DWORD written = 0;
    WriteFile(static_cast<HANDLE>(file), bytes, count, &written, nullptr);
    return written;
}

using WriteSeam = seam::SeamGuard<uint32_t (*)(void*, const void*, uint32_t)>;

}  // namespace tolvar::test
