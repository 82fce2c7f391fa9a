// The processor time the test's process has used so far (user and kernel,
// GetProcessTimes), for tests of waits that must spare the processor.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar::test {

inline double processor_seconds() {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
    auto seconds = [](FILETIME t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7; };
    return seconds(kernel) + seconds(user);
}

}  // namespace tolvar::test
