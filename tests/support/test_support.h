// Shared fixtures of the native tests: memory zones from a profile, the
// alert recorder, the process-exit seam and error expectations.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "core/seams.h"

namespace tolvar::test {

// Defined by the test's layer (support/layer_boot.cpp). Before any test:
// the program's services for the program's tests, nothing below them.
void prepare_test_layers();
// boot_init with the modules of the test's layer and those below it, in the
// master order (the program's tests: the master table, as the program).
void boot_test_layers();
// Deletes what the booted modules made outside the zones.
void end_test_layers();

// A small profile: 4,000 symbols, 10,000 lisp words, 1,000 Prolog words,
// 20,000 cells, 200,000 heap bytes, no growth.
MemoryProfile small_profile();

class AlertRecorder;
class ExitGuard;

// Builds the zones for the test and frees them and every handle after.
// Alerts are answered with OK and the process exit throws ProcessExit, so
// that no test blocks on a dialog or ends the run.
class ZonesTest : public ::testing::Test {
public:
    ZonesTest();
    ~ZonesTest() override;

protected:
    void SetUp() override;
    void TearDown() override;
    virtual MemoryProfile profile() { return small_profile(); }
    virtual uint32_t total_bytes() { return 4u << 20; }

private:
    AlertRecorder* alerts_;
    ExitGuard* exit_guard_;
};

// The zones, with the modules of the test's layer and those below it
// registered; what the boot made outside the zones is deleted after.
class BootedTest : public ZonesTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Records every modal alert and answers with a chosen button.
class AlertRecorder {
public:
    struct Alert {
        int id;
        std::string params[4];
    };
    explicit AlertRecorder(int answer = 1);
    ~AlertRecorder();
    const std::vector<Alert>& alerts() const;
    void answer_with(int button);

private:
    seam::SeamGuard<int (*)(int, const char* const[4])> guard_;
};

// Thrown by the process-exit seam of ExitGuard.
struct ProcessExit {
    int code;
};

// While alive, ending the process throws ProcessExit instead.
class ExitGuard {
public:
    ExitGuard();
    ~ExitGuard();

private:
    seam::SeamGuard<void (*)(int)> guard_;
};

// While alive, the collector's stress mode is off (for tests of the order
// in which the free list gives cells out).
class NoGcStress {
public:
    NoGcStress();
    ~NoGcStress();

private:
    uint32_t saved_;
};

// While alive, a hidden window stands as the program's frame window
// (frame_window), for the tests below the window system.
class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    void* handle() const { return window_; }

private:
    void* window_;
};

// Runs f under a catch of the top level and expects it to raise a language
// error with the code (and, when given, a culprit word-equal to the
// expected one).
void expect_error(int32_t code, const std::function<void()>& f);
void expect_error(int32_t code, Value culprit, const std::function<void()>& f);

}  // namespace tolvar::test
