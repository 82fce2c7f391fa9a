// Telling a packed DIB from PICT data by its first bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/pict/dib_picture.h"

using namespace tolvar;

namespace {

std::vector<uint8_t> dib(uint32_t header_size, uint16_t planes, uint16_t bits) {
    BITMAPINFOHEADER h{};
    h.biSize = header_size;
    h.biWidth = 1;
    h.biHeight = 1;
    h.biPlanes = planes;
    h.biBitCount = bits;
    std::vector<uint8_t> bytes(sizeof h + 4, 0);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

}  // namespace

TEST(DibPicture, OnlyABitmapInformationHeaderMakesADib) {
    const struct {
        const char* what;
        std::vector<uint8_t> data;
        bool dib;
    } cases[] = {
        {"24 bits", dib(40, 1, 24), true},
        {"32 bits", dib(40, 1, 32), true},
        {"1 bit", dib(40, 1, 1), true},
        {"33 bits", dib(40, 1, 33), false},
        {"two planes", dib(40, 2, 8), false},
        {"a core header", dib(12, 1, 8), false},
        {"a version 5 header", dib(124, 1, 8), false},
        {"PICT data", std::vector<uint8_t>{0x00, 0x0A, 0, 0, 0, 0, 0, 10, 0, 10, 0x11, 0x01}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_dib_picture(c.data.data(), uint32_t(c.data.size())), c.dib) << c.what;
    std::vector<uint8_t> cut = dib(40, 1, 24);
    EXPECT_FALSE(is_dib_picture(cut.data(), 39));
    EXPECT_FALSE(is_dib_picture(nullptr, 0));
}
