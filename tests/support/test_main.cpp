// The test executables' entry: the bottom frame of the frame chain lives on
// main's stack for the whole run, as it does in the program.
#include <gtest/gtest.h>

#include <cstring>

#include "core/errors.h"
#include "core/frames.h"
#include "tests/support/test_support.h"

namespace {

// A language error no test caught reaches the test runner as an exception
// it cannot name ("Unknown C++ exception"): this adds the report of the
// last error raised during the test, which is the one that escaped.
class UncaughtErrorNamer : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { errors_before_ = tolvar::error_count; }
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed() || !std::strstr(result.message(), "Unknown C++ exception")) return;
        if (tolvar::error_count == errors_before_) return;  // a throw that was no error
        std::printf("the last error raised in this test: %s (category %ld, code %ld)\n", tolvar::error_report,
                    static_cast<long>(tolvar::last_error.category), static_cast<long>(tolvar::last_error.code));
        std::fflush(stdout);
    }
    uint32_t errors_before_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    tolvar::BottomFrame bottom;
    tolvar::test::prepare_test_layers();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new UncaughtErrorNamer);
    return RUN_ALL_TESTS();
}
