// The bytes of handles, in native tests: a new handle holding them, what a
// handle holds, and a handle's bytes replaced.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "core/handles.h"
#include "tests/support/resource_writer.h"

namespace tolvar::test {

inline Handle handle_of(const Bytes& bytes) {
    Handle h = NewHandle(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty()) {
        HandleLock lock(h);
        std::memcpy(lock.bytes(), bytes.data(), bytes.size());
    }
    return h;
}

inline Bytes bytes_in(Handle h) {
    if (handle_is_empty(h)) return {};
    HandleLock lock(h);
    return Bytes(lock.bytes(), lock.bytes() + GetHandleSize(h));
}

inline void set_bytes(Handle h, const Bytes& bytes) {
    ASSERT_EQ(SetHandleSize(h, static_cast<uint32_t>(bytes.size())), 0);
    if (bytes.empty()) return;
    HandleLock lock(h);
    std::memcpy(lock.bytes(), bytes.data(), bytes.size());
}

}  // namespace tolvar::test
