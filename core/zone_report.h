// The seven zones as the developer primitives and the memory window show
// them, always in this order: symbols, lisp stack, Prolog stack, cells,
// heap, reserve, native stack.
#pragma once

#include <cstdint>

namespace tolvar {

constexpr int ZONE_COUNT = 7;
// Bytes of one unit of each zone: symbol entries, words, cells, bytes.
constexpr uint32_t zone_unit_sizes[ZONE_COUNT] = {16, 4, 4, 8, 1, 1, 1};

struct ZoneReport {
    uint32_t size[ZONE_COUNT];  // in the zone's units
    uint32_t free[ZONE_COUNT];
};

// The zones now; the native stack's free part is measured from the
// caller's position.
ZoneReport zone_report();

}  // namespace tolvar
