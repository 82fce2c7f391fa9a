// compare-buffers gives back its line tables and row array on every way
// out: an answer, a text too long for the script vector (error 2), and a
// fixed block that cannot be had (error 9) at each of its three requests.
#include <windows.h>

#include <string>

#include "core/handles.h"
#include "core/seams.h"
#include "tests/support/library_test.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

int allocations_left = -1;  // -1: every allocation succeeds

void* failing_global_alloc(uint32_t flags, uint32_t bytes) {
    if (allocations_left == 0) return nullptr;
    if (allocations_left > 0) --allocations_left;
    return GlobalAlloc(flags, bytes);
}

}  // namespace

class CompareBuffers : public RoomyLibraryTest {
protected:
    Value compare(const std::string& a, const std::string& b) {
        return call("compare-buffers", str(a.c_str()), num(static_cast<int32_t>(a.size())), str(b.c_str()),
                    num(static_cast<int32_t>(b.size())));
    }
};

TEST_F(CompareBuffers, FixedBlocksGivenBackOnEveryWayOut) {
    uint32_t bytes = handle_bytes;
    EXPECT_EQ(show(compare("a\rb\rc", "a\rx\rc")), "(1 (0 4 2 4) (1 4 2 4))");
    EXPECT_EQ(handle_bytes, bytes);

    // 8,192 lines: a script vector of 16,385 elements, past the limit.
    std::string many(8192, '\r');
    expect_error(ERR_TYPE, num(16385), [&] { compare(many, "x"); });
    EXPECT_EQ(handle_bytes, bytes);
    EXPECT_EQ(show(compare(std::string(8191, '\r'), std::string(8191, '\r'))), "(0)") << "8,191 lines fit";

    seam::SeamGuard<void* (*)(uint32_t, uint32_t)> failing(seam::global_alloc, failing_global_alloc);
    for (int granted : {0, 1, 2}) {
        allocations_left = granted;
        expect_error(ERR_MEMORY, [&] { compare("a\rb", "a\rc"); });
        allocations_left = -1;
        EXPECT_EQ(handle_bytes, bytes) << granted << " blocks granted";
    }
}
