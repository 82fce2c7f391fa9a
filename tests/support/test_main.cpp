// The test executables' entry: the bottom frame of the frame chain lives on
// main's stack for the whole run, as it does in the program.
#include <gtest/gtest.h>

#include "core/frames.h"
#include "tests/support/test_support.h"

int main(int argc, char** argv) {
    tolvar::BottomFrame bottom;
    tolvar::test::prepare_test_layers();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
