// The test executables' entry: the bottom frame of the frame chain lives on
// main's stack for the whole run, as it does in the program.
#include <gtest/gtest.h>

#include "core/frames.h"

int main(int argc, char** argv) {
    tolvar::BottomFrame bottom;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
