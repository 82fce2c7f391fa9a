// Outside input damaged on purpose, for the fuzz tests, which read each
// damaged form from a GuardedBuffer (guarded_buffer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>

#include "tests/support/resource_writer.h"

namespace tolvar::test {

// Each damaged form of the bytes, with the length to take of it: cut at
// every length; every word, then every byte, at its extremes; then
// changes at random from a fixed seed, some of them cut too.
inline void for_each_damaged(const Bytes& bytes, int random_rounds, const std::function<void(const Bytes&, size_t)>& check) {
    for (size_t n = 0; n <= bytes.size(); ++n) check(bytes, n);
    for (size_t at = 0; at + 1 < bytes.size(); ++at) {
        for (uint16_t value : {0x0000, 0x0001, 0x0009, 0x000B, 0x7FFF, 0x8000, 0xFFFF}) {
            Bytes m = bytes;
            m[at] = static_cast<uint8_t>(value >> 8), m[at + 1] = static_cast<uint8_t>(value);
            check(m, m.size());
        }
        for (uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
            Bytes m = bytes;
            m[at] = value;
            check(m, m.size());
        }
    }
    if (bytes.empty()) return;
    std::mt19937 random(20240613);
    for (int round = 0; round < random_rounds; ++round) {
        Bytes m = bytes;
        int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) m[random() % m.size()] = static_cast<uint8_t>(random());
        check(m, random() % 3 == 0 ? random() % (m.size() + 1) : m.size());
    }
}

}  // namespace tolvar::test
