// The byte order of the structures the sprite code stores: the image
// description (its fields, the colour table that may follow and the id
// that says none does) and the sprite's matrix, turned into big-endian and
// back; and a description read from outside that holds less than it says.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/movie/qt_byte_order.h"

using namespace tolvar;

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void put16(Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

// A native description of an 'rle ' image, 64 x 48 at 16 bits, with the
// colour table id given and, when entries is not 0, a table of that many
// entries after it.
Bytes description(uint16_t colour_table_id, uint16_t entries = 0) {
    Bytes b(86 + (entries ? 8 + 8 * size_t(entries) : 0));
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + 1);
    put32(b, 0, uint32_t(b.size()));
    put32(b, 4, 0x726C6520);  // 'rle ' held natively
    put16(b, 32, 64);
    put16(b, 34, 48);
    put16(b, 82, 16);
    put16(b, 84, colour_table_id);
    if (entries) put16(b, 92, uint16_t(entries - 1));
    return b;
}

uint16_t be16(const Bytes& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
uint32_t be32(const Bytes& b, size_t at) { return uint32_t(be16(b, at)) << 16 | be16(b, at + 2); }

TEST(ImageDescriptionOrder, EveryFieldButTheNameTurnsBigEndian) {
    Bytes native = description(0xFFFF), swapped = native;
    swap_image_description(swapped.data(), swapped.size(), TO_BIG_ENDIAN);
    EXPECT_EQ(be32(swapped, 0), 86u);
    EXPECT_EQ(std::memcmp(swapped.data() + 4, "rle ", 4), 0) << "the codec reads r, l, e, space";
    EXPECT_EQ(be16(swapped, 32), 64);
    EXPECT_EQ(be16(swapped, 34), 48);
    EXPECT_EQ(be16(swapped, 82), 16);
    EXPECT_EQ(be16(swapped, 84), 0xFFFF);
    // Each 4-byte field reversed, each 2-byte one too, the name as it was.
    for (size_t at : {8, 20, 24, 28, 36, 40, 44}) {
        for (int i = 0; i < 4; ++i) EXPECT_EQ(swapped[at + i], native[at + 3 - i]) << at;
    }
    for (size_t at : {12, 14, 16, 18, 48}) EXPECT_EQ(be16(swapped, at), uint16_t(native[at] | native[at + 1] << 8)) << at;
    EXPECT_EQ(std::memcmp(swapped.data() + 50, native.data() + 50, 32), 0);
    swap_image_description(swapped.data(), swapped.size(), TO_NATIVE);
    EXPECT_EQ(swapped, native);
}

TEST(ImageDescriptionOrder, AnIdOfZeroWithoutATableBecomesMinusOne) {
    Bytes b = description(0);
    b.push_back(0xAB);  // beyond the handle's 86 bytes: never touched
    swap_image_description(b.data(), 86, TO_BIG_ENDIAN);
    EXPECT_EQ(be16(b, 84), 0xFFFF);
    EXPECT_EQ(b[86], 0xAB);
}

TEST(ImageDescriptionOrder, AColourTableOfTwoEntriesSwapsItsTwentyFourBytes) {
    Bytes native = description(0, 2), swapped = native;
    swap_image_description(swapped.data(), swapped.size(), TO_BIG_ENDIAN);
    EXPECT_EQ(swapped.size(), 86u + 8 + 16);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(swapped[86 + i], native[89 - i]) << "the seed";
    for (size_t at = 90; at < swapped.size(); at += 2) {
        EXPECT_EQ(swapped[at], native[at + 1]) << at;
        EXPECT_EQ(swapped[at + 1], native[at]) << at;
    }
    EXPECT_EQ(be16(swapped, 92), 1) << "the count, entries less one";
    // And back: the bytes it started with, the count read after its swap.
    swap_image_description(swapped.data(), swapped.size(), TO_NATIVE);
    EXPECT_EQ(swapped, native);
}

TEST(ImageDescriptionOrder, ATableSaysMoreEntriesThanTheBytesHold) {
    // A count of 1,000 over room for two entries and half of a third:
    // the two are swapped, nothing past the bytes is touched.
    Bytes b = description(0, 2);
    put16(b, 92, 999);
    b.resize(b.size() + 4, 0x55);
    Bytes native = b;
    Bytes guard(16, 0xCC);
    b.insert(b.end(), guard.begin(), guard.end());
    swap_image_description(b.data(), native.size(), TO_BIG_ENDIAN);
    for (size_t at = 94; at < 94 + 16; at += 2) EXPECT_EQ(b[at], native[at + 1]) << at;
    EXPECT_EQ(std::memcmp(b.data() + 110, native.data() + 110, 4), 0) << "the partial entry";
    EXPECT_EQ(std::memcmp(b.data() + native.size(), guard.data(), guard.size()), 0);
    // Fewer bytes than a description: only the fields they hold.
    Bytes short_one(40, 0x11);
    short_one[0] = 1;
    swap_image_description(short_one.data(), short_one.size(), TO_BIG_ENDIAN);
    EXPECT_EQ(short_one[3], 1);
}

TEST(MatrixOrder, EachValueReversed) {
    qt::MatrixRecord m{};
    m.matrix[0][0] = 0x00010000;
    m.matrix[2][0] = 0x000A0000;
    m.matrix[2][1] = 0x00140000;
    m.matrix[2][2] = 0x40000000;
    qt_swap_matrix(&m);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&m);
    const uint8_t expected_tx[] = {0x00, 0x0A, 0x00, 0x00}, expected_ty[] = {0x00, 0x14, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(bytes + 24, expected_tx, 4), 0);
    EXPECT_EQ(std::memcmp(bytes + 28, expected_ty, 4), 0);
    EXPECT_EQ(bytes[32], 0x40);
    EXPECT_EQ(bytes[1], 0x01);
}

}  // namespace
