#include "tests/support/graphics/offscreen_resources.h"

#include <gtest/gtest.h>

#include "core/value.h"
#include "system/resource_manager.h"

namespace tolvar::test {

Bytes clut_resource(const std::vector<uint32_t>& colours, int claimed_count) {
    // Seed (4 bytes), flags (2), count - 1 (2), then {value, r, g, b}.
    Bytes b(8, 0);
    put_be16(b, 6, static_cast<uint16_t>((claimed_count < 0 ? int(colours.size()) : claimed_count) - 1));
    for (size_t i = 0; i < colours.size(); ++i) {
        uint32_t at = static_cast<uint32_t>(b.size());
        b.resize(at + 8);
        put_be16(b, at, static_cast<uint16_t>(i));
        put_be16(b, at + 2, static_cast<uint16_t>(((colours[i] >> 16) & 255) * 257));
        put_be16(b, at + 4, static_cast<uint16_t>(((colours[i] >> 8) & 255) * 257));
        put_be16(b, at + 6, static_cast<uint16_t>((colours[i] & 255) * 257));
    }
    return b;
}

std::vector<uint32_t> gray_ramp() {
    std::vector<uint32_t> c;
    for (uint32_t i = 0; i < 256; ++i) c.push_back(i * 0x010101);
    return c;
}

Bytes picture_frame_resource(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    Bytes b(10, 0);
    put_be16(b, 2, static_cast<uint16_t>(top));
    put_be16(b, 4, static_cast<uint16_t>(left));
    put_be16(b, 6, static_cast<uint16_t>(bottom));
    put_be16(b, 8, static_cast<uint16_t>(right));
    return b;
}

void open_test_resources(const ScratchDir& dir, const std::vector<TestResource>& resources) {
    std::string path = dir.file("offscreens.rsrc");
    write_whole_file(path, build_resource_file(resources));
    ASSERT_GT(OpenResFile(c_string_to_pascal(path.c_str())), 0);
}

}  // namespace tolvar::test
