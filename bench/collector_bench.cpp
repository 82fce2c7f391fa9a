// The collector: allocation throughput in a cons-heavy loop, and the pause
// of one full collection over a heap of a given number of live cells and
// bodies, up to a cell zone of 16 MB (2,097,152 cells is past the zone's
// cap, so the largest case is the full 1,048,576-cell zone: 8 MB of cells,
// with 8 MB of live bodies beside them).
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "core/collector.h"
#include "core/memory.h"
#include "core/strings.h"

using namespace tolvar;
using namespace tolvar::bench;

namespace {

void with_zones(uint32_t cells, uint32_t total, void (*body)()) {
    BootedRuntime runtime(MemoryProfile{16384, 65536, 16384, cells, 1000000, 1000000, 1000000, 0, 0}, total);
    runtime.run(body);
}

// Cells made per second when every list dies at once: collections included.
void allocation_throughput() {
    const uint32_t lists = 20000, length = 500;
    double start = now_ms();
    uint32_t before = collection_count;
    for (uint32_t i = 0; i < lists; ++i) {
        Value l = nil;
        for (uint32_t j = 0; j < length; ++j) l = cons(make_fixnum(static_cast<int32_t>(j)), l);
    }
    double ms = now_ms() - start;
    double cells = double(lists) * length;
    std::printf("allocation: %.0f million cells per second (%u collections of a 200,000-cell zone)\n",
                cells / ms / 1000.0, collection_count - before);
}

uint32_t live_target;

// A heap of live lists and strings, then the pause of one collection.
void pause_of_collection() {
    Value keep = nil;
    uint32_t strings = 0;
    while (cell_count - free_cell_count + 8 < live_target) {
        keep = cons(make_fixnum(1), keep);
        if ((cell_count - free_cell_count) % 64 == 0 && heap_free_bytes() > 200) {
            keep = cons(make_string_from_c("a live string body of some length, kept"), keep);
            ++strings;
        }
    }
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        double start = now_ms();
        collect_garbage(0);
        double ms = now_ms() - start;
        if (best < 0 || ms < best) best = ms;
    }
    std::printf("pause: %8.1f ms for %u live cells (%u string bodies) in a zone of %u cells\n", best,
                cell_count - free_cell_count, strings, cell_count);
    volatile Value hold = keep;
    (void)hold;
}

}  // namespace

int main() {
    with_zones(200000, 32u << 20, allocation_throughput);
    const uint32_t zones[] = {100000, 400000, 1048576};
    for (uint32_t cells : zones) {
        live_target = cells * 9 / 10;
        with_zones(cells, cells * 8 + (24u << 20), pause_of_collection);
    }
    return 0;
}
