// Bit images inside pictures, drawn and compared pixel for pixel with the
// source pixels the test put in them: PixMaps of every depth and row form,
// padded rows, BitMaps, the source rect, scaling, transparency and maps
// cut short; and the PackBits coding read and written.
#include <cstring>
#include <functional>

#include "core/handles.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/patterns.h"
#include "graphics/pict/draw_picture.h"
#include "graphics/pict/packbits.h"
#include "graphics/pict/pict_interpreter.h"
#include "graphics/pict/pict_pixmaps.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/graphics/pict_builder.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, GRAY = 0x808080;

class PixMaps : public PictureTest {
protected:
    static void draw(DibSurface& surface, const Bytes& picture, RECT destination) {
        GraphicObject object;
        PortOnDc port(&object, surface.dc());
        pict_interpreter(picture.data(), static_cast<uint32_t>(picture.size()), destination);
    }
};

uint32_t table_colour(uint32_t i) { return ((i * 37 + 11) % 256) << 16 | ((i * 91 + 5) % 256) << 8 | (255 - i * 13 % 256); }
uint32_t index_at(int x, int y, int pixel_size) { return uint32_t(x * 7 + y * 3 + x / 5) % (1u << pixel_size); }
uint32_t channel5(int x, int y, int k) { return uint32_t(x * (5 + k) + y * (7 - k) + k) & 31; }
uint32_t widen5(uint32_t c) { return (c << 3) | (c >> 2); }
uint8_t channel8(int x, int y, int k) { return static_cast<uint8_t>(k == 0 ? x * 9 + 1 : k == 1 ? y * 13 + 2 : x * y + 40); }

struct PixCase {
    const char* what;
    int pixel_size, pack_type, width, height, row_bytes;
    bool packed;
};

// The image of a case, with the colour each pixel must come out in.
BitImageRecord pixmap_of(const PixCase& c, ReferenceImage& expected) {
    BitImageRecord image;
    image.row_bytes = c.row_bytes;
    image.bounds = image.source = image.destination = QdRect{0, 0, int16_t(c.height), int16_t(c.width)};
    image.pack_type = c.pack_type;
    image.pixel_size = c.pixel_size;
    image.packed = c.packed;
    const int ps = c.pixel_size, w = c.width;
    if (ps <= 8) {
        for (uint32_t i = 0; i < (1u << ps); ++i) image.colours.push_back(table_colour(i));
    } else {
        image.cmp_count = 3;
        image.cmp_size = ps == 16 ? 5 : 8;
    }
    bool planes = ps == 32 && (c.pack_type == 0 || c.pack_type == 4);
    if (ps == 16 && c.packed) image.item_size = 2;
    for (int y = 0; y < c.height; ++y) {
        // Padding holds bytes that must not show.
        Bytes row(c.pack_type == 2 ? 3 * w : planes ? 3 * w : c.row_bytes, 0xA5);
        for (int x = 0; x < w; ++x) {
            uint32_t colour;
            if (ps <= 8) {
                uint32_t index = index_at(x, y, ps);
                int bit = x * ps;
                uint8_t& b = row[bit / 8];
                int shift = 8 - ps - bit % 8;
                b = static_cast<uint8_t>((b & ~(((1 << ps) - 1) << shift)) | (index << shift));
                colour = table_colour(index);
            } else if (ps == 16) {
                uint32_t r = channel5(x, y, 0), g = channel5(x, y, 1), b = channel5(x, y, 2);
                uint32_t v = 0x8000 | r << 10 | g << 5 | b;
                row[2 * x] = static_cast<uint8_t>(v >> 8), row[2 * x + 1] = static_cast<uint8_t>(v);
                colour = widen5(r) << 16 | widen5(g) << 8 | widen5(b);
            } else {
                uint8_t r = channel8(x, y, 0), g = channel8(x, y, 1), b = channel8(x, y, 2);
                if (planes) row[x] = r, row[w + x] = g, row[2 * w + x] = b;
                else if (c.pack_type == 2) row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b;
                else row[4 * x] = 0x77, row[4 * x + 1] = r, row[4 * x + 2] = g, row[4 * x + 3] = b;
                colour = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
            }
            expected.set(x, y, colour);
        }
        image.rows.push_back(row);
    }
    return image;
}

Bytes picture_of(int version, QdRect frame, const std::function<void(PictBuilder&)>& body) {
    PictBuilder p(version, frame);
    body(p);
    return p.finish();
}

// A BitMap of the width with bits set where (x + y) % 3 == 0.
BitImageRecord bitmap_of(int width, int height, int row_bytes, bool packed) {
    BitImageRecord image;
    image.pixmap = false;
    image.row_bytes = row_bytes;
    image.bounds = image.source = image.destination = QdRect{0, 0, int16_t(height), int16_t(width)};
    image.packed = packed;
    for (int y = 0; y < height; ++y) {
        Bytes row(row_bytes, 0);
        for (int x = 0; x < width; ++x) {
            if ((x + y) % 3 == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        // Bits past the width must not show.
        if (width % 8) row[width / 8] |= static_cast<uint8_t>(0xFF >> (width % 8));
        image.rows.push_back(row);
    }
    return image;
}

}  // namespace

TEST_F(PixMaps, EveryDepthAndRowFormDrawsItsSourcePixels) {
    const PixCase cases[] = {
        {"1 bit", 1, 0, 70, 5, 10, true},
        {"1 bit, rowBytes below 8 whatever packType says", 1, 0, 13, 4, 2, false},
        {"2 bits, padded rows", 2, 0, 9, 3, 4, false},
        {"2 bits, packed", 2, 0, 40, 3, 10, true},
        {"4 bits", 4, 0, 21, 4, 12, true},
        {"8 bits", 8, 0, 37, 4, 38, true},
        {"8 bits, word counts", 8, 0, 300, 3, 302, true},
        {"8 bits, packType 1", 8, 1, 10, 3, 12, false},
        {"16 bits, packType 0 read as 3", 16, 0, 23, 3, 46, true},
        {"16 bits, width 1, rowBytes 4", 16, 1, 1, 3, 4, false},
        {"16 bits, packType 1", 16, 1, 9, 2, 20, false},
        {"32 bits, packType 0 read as planes", 32, 0, 30, 3, 120, true},
        {"32 bits, width 5, rowBytes 24", 32, 1, 5, 3, 24, false},
        {"32 bits, packType 2", 32, 2, 7, 3, 28, false},
        {"32 bits, planes with word counts", 32, 4, 70, 3, 280, true},
    };
    for (const PixCase& c : cases) {
        ReferenceImage expected(c.width + 4, c.height + 4);
        BitImageRecord image = pixmap_of(c, expected);
        for (int version : {1, 2}) {
            Bytes picture = picture_of(version, image.bounds, [&](PictBuilder& p) {
                append_bit_image(p, c.pixel_size <= 8 ? 0x98 : 0x9A, image);
                p.shape(0x31, QdRect{int16_t(c.height + 1), 0, int16_t(c.height + 2), 1});  // after the map
            });
            DibSurface surface(c.width + 4, c.height + 4);
            draw(surface, picture, RECT{0, 0, c.width, c.height});
            ReferenceImage with_rect = expected;
            with_rect.set(0, c.height + 1, BLACK);
            EXPECT_EQ(image_difference(surface, with_rect), "") << c.what << ", version " << version;
        }
    }
}

TEST_F(PixMaps, FiveBitChannelsWidenByTheirTopBits) {
    BitImageRecord image;
    image.row_bytes = 4;
    image.bounds = image.source = image.destination = QdRect{0, 0, 1, 2};
    image.pack_type = 1, image.pixel_size = 16, image.cmp_count = 3, image.cmp_size = 5;
    image.rows = {Bytes{0x7E, 0x00, 0x00, 0x10}};  // (31, 16, 0) and (0, 0, 16)
    DibSurface surface(2, 1);
    draw(surface, picture_of(2, image.bounds, [&](PictBuilder& p) { append_bit_image(p, 0x9A, image); }),
         RECT{0, 0, 2, 1});
    EXPECT_EQ(surface.pixel(0, 0), rgb_pixel(255, 132, 0));
    EXPECT_EQ(surface.pixel(1, 0), rgb_pixel(0, 0, 132));
}

// Set bits in the foreground, clear ones in the background, whatever
// RGBFgCol and RGBBkCol made them; srcBic whitens the set bits alone.
TEST_F(PixMaps, BitMapsPaintBothBitsOrWhitenTheSetOnesWithSrcBic) {
    const struct {
        const char* what;
        uint16_t opcode;
        int width, row_bytes;
        bool packed;
    } cases[] = {
        {"BitsRect", 0x90, 20, 4, false},
        {"PackBitsRect, rowBytes below 8", 0x98, 20, 4, false},
        {"PackBitsRect", 0x98, 100, 14, true},
        {"PackBitsRect, word counts", 0x98, 2010, 252, true},
    };
    for (const auto& c : cases) {
        for (bool coloured : {false, true}) {
            for (uint16_t mode : {0, 3}) {
                BitImageRecord image = bitmap_of(c.width, 3, c.row_bytes, c.packed);
                image.mode = mode;
                DibSurface surface(c.width, 3, GRAY);
                draw(surface, picture_of(2, image.bounds, [&](PictBuilder& p) {
                         if (coloured) p.rgb_fore(0xFFFF, 0, 0).rgb_back(0, 0, 0xFFFF);
                         append_bit_image(p, c.opcode, image);
                     }),
                     RECT{0, 0, c.width, 3});
                uint32_t ones = coloured ? RED : BLACK, zeros = coloured ? BLUE : WHITE;
                ReferenceImage expected(c.width, 3, GRAY);
                for (int y = 0; y < 3; ++y) {
                    for (int x = 0; x < c.width; ++x) {
                        bool set = (x + y) % 3 == 0;
                        if (mode == 3) expected.set(x, y, set ? WHITE : GRAY);
                        else expected.set(x, y, set ? ones : zeros);
                    }
                }
                EXPECT_EQ(image_difference(surface, expected), "")
                    << c.what << ", mode " << mode << (coloured ? ", red on blue" : "");
            }
        }
    }
}

TEST_F(PixMaps, TheSourceRectPicksThePartDrawnScaledOrNot) {
    ReferenceImage pixels(20, 10);
    BitImageRecord pixmap = pixmap_of(PixCase{"8 bits", 8, 0, 20, 10, 20, true}, pixels);
    BitImageRecord bitmap = bitmap_of(20, 10, 4, false);
    const QdRect part{1, 5, 8, 15};
    pixmap.source = pixmap.destination = bitmap.source = bitmap.destination = part;
    for (bool scaled : {false, true}) {
        int k = scaled ? 2 : 1;
        DibSurface surface(40, 20, GRAY), bits(40, 20, GRAY);
        RECT to{0, 0, 20 * k, 10 * k};
        draw(surface, picture_of(2, pixmap.bounds, [&](PictBuilder& p) { append_bit_image(p, 0x98, pixmap); }), to);
        draw(bits, picture_of(2, bitmap.bounds, [&](PictBuilder& p) { append_bit_image(p, 0x90, bitmap); }), to);
        ReferenceImage expected(40, 20, GRAY), expected_bits(40, 20, GRAY);
        for (int y = part.top * k; y < part.bottom * k; ++y) {
            for (int x = part.left * k; x < part.right * k; ++x) {
                expected.set(x, y, pixels.at(x / k, y / k));
                expected_bits.set(x, y, (x / k + y / k) % 3 == 0 ? BLACK : WHITE);
            }
        }
        EXPECT_EQ(image_difference(surface, expected), "") << (scaled ? "PixMap scaled" : "PixMap");
        EXPECT_EQ(image_difference(bits, expected_bits), "") << (scaled ? "BitMap scaled" : "BitMap");
    }
}

TEST_F(PixMaps, ScaledMapsStretchEachAxisByItsFactor) {
    ReferenceImage pixels(5, 4);
    BitImageRecord image = pixmap_of(PixCase{"32 bits", 32, 4, 5, 4, 20, true}, pixels);
    DibSurface surface(15, 8);
    draw(surface, picture_of(2, image.bounds, [&](PictBuilder& p) { append_bit_image(p, 0x9A, image); }),
         RECT{0, 0, 15, 8});
    ReferenceImage expected(15, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 15; ++x) expected.set(x, y, pixels.at(x / 3, y / 2));
    }
    EXPECT_EQ(image_difference(surface, expected), "");
}

TEST_F(PixMaps, TransparentModeLeavesTheDestinationWhereTheBackgroundColourWas) {
    // Indexed: the background is the table's entry equal to the DC's
    // background colour (white); direct: the background colour itself.
    BitImageRecord indexed;
    indexed.row_bytes = 8;
    indexed.bounds = indexed.source = indexed.destination = QdRect{0, 0, 2, 8};
    indexed.pack_type = 1, indexed.mode = 36;
    indexed.colours = {RED, WHITE, GREEN};
    indexed.rows = {Bytes{0, 1, 2, 1, 0, 1, 1, 2}, Bytes{1, 1, 0, 0, 2, 2, 1, 1}};
    const uint32_t indexed_colours[] = {RED, BLUE, GREEN};
    BitImageRecord direct;
    direct.row_bytes = 32;
    direct.bounds = direct.source = direct.destination = QdRect{0, 0, 1, 8};
    direct.pack_type = 1, direct.pixel_size = 32, direct.cmp_count = 3, direct.mode = 36;
    Bytes row;
    const uint32_t direct_colours[] = {RED, GREEN, WHITE, GREEN, BLACK, GREEN, RED, GREEN};
    for (uint32_t c : direct_colours) row.insert(row.end(), {0, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    direct.rows = {row};

    DibSurface surface(8, 3, BLUE);
    draw(surface, picture_of(2, QdRect{0, 0, 3, 8}, [&](PictBuilder& p) {
             append_bit_image(p, 0x98, indexed);
             p.rgb_back(0, 0xFFFF, 0);
             direct.bounds = direct.source = direct.destination = QdRect{2, 0, 3, 8};
             append_bit_image(p, 0x9A, direct);
         }),
         RECT{0, 0, 8, 3});
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(surface.pixel(x, y), indexed_colours[indexed.rows[y][x]]) << x << "," << y;
    }
    for (int x = 0; x < 8; ++x) EXPECT_EQ(surface.pixel(x, 2), direct_colours[x] == GREEN ? BLUE : direct_colours[x]) << x;
}

TEST_F(PixMaps, AMapCutShortDrawsTheRowsDecodedAndEndsThePicture) {
    ReferenceImage pixels(12, 6);
    BitImageRecord image = pixmap_of(PixCase{"8 bits", 8, 0, 12, 6, 12, true}, pixels);
    PictBuilder whole(2, image.bounds);
    append_bit_image(whole, 0x98, image);
    Bytes full = whole.bytes();
    // Where the fourth row begins: the rows are the last bytes.
    size_t rows_bytes = 0, three_rows = 0;
    for (int y = 0; y < 6; ++y) {
        rows_bytes += 1 + test_pack_bits(image.rows[y]).size();
        if (y == 2) three_rows = rows_bytes;
    }
    Bytes cut(full.begin(), full.end() - static_cast<long>(rows_bytes - three_rows) + 2);
    DibSurface surface(12, 6);
    draw(surface, cut, RECT{0, 0, 12, 6});
    ReferenceImage expected(12, 6);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 12; ++x) expected.set(x, y, pixels.at(x, y));
    }
    EXPECT_EQ(image_difference(surface, expected), "");
}

TEST_F(PixMaps, VersionOneReadsOnAfterAMapOfOddLength) {
    BitImageRecord image = bitmap_of(8, 1, 1, false);  // 29 bytes of record and row
    DibSurface surface(8, 4);
    draw(surface, picture_of(1, QdRect{0, 0, 4, 8}, [&](PictBuilder& p) {
             image.bounds = image.source = image.destination = QdRect{0, 0, 1, 8};
             append_bit_image(p, 0x90, image);
             p.shape(0x31, QdRect{2, 0, 4, 8});
         }),
         RECT{0, 0, 8, 4});
    ReferenceImage expected(8, 4);
    for (int x = 0; x < 8; ++x) expected.set(x, 0, x % 3 == 0 ? BLACK : WHITE);
    expected.fill_rect(0, 2, 8, 4, BLACK);
    EXPECT_EQ(image_difference(surface, expected), "");
}

TEST(PackBits, RunsOf129AndTheRowsEnds) {
    const struct {
        const char* what;
        Bytes packed;
        int item_size;
        uint32_t capacity;
        Bytes unpacked;
    } cases[] = {
        {"0x80 repeats 129 times", {0x80, 7}, 1, 200, Bytes(129, 7)},
        {"0xFF twice, 0x00 one literal", {0xFF, 1, 0x00, 2}, 1, 10, {1, 1, 2}},
        {"items of two bytes", {0xFE, 1, 2, 0x00, 3, 4}, 2, 20, {1, 2, 1, 2, 1, 2, 3, 4}},
        {"cut at the capacity", {0x80, 7, 0x02, 1, 2, 3}, 1, 130, [] {
             Bytes b(129, 7);
             b.push_back(1);
             return b;
         }()},
        {"cut at the input", {0x05, 1, 2}, 1, 10, {1, 2}},
        {"a repeat without its item", {0x01, 9, 9, 0xF0}, 1, 10, {9, 9}},
    };
    for (const auto& c : cases) {
        Bytes out(c.capacity + 8, 0xEE);
        uint32_t n = unpack_bits(c.packed.data(), uint32_t(c.packed.size()), out.data(), c.capacity, c.item_size);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.unpacked) << c.what;
        EXPECT_EQ(out[c.capacity], 0xEE) << c.what;
    }
}

TEST(PackBits, TheWriterCodesRunsOfThreeOrMoreUpTo129) {
    const struct {
        Bytes row;
        Bytes packed;
    } cases[] = {
        {Bytes(10, 5), {0xF7, 5}},
        {Bytes(129, 5), {0x80, 5}},
        {[] {
             Bytes b(131, 5);
             b.back() = 6;
             return b;
         }(),
         {0x80, 5, 0x01, 5, 6}},
        {{1, 2, 2, 3, 3, 3}, {0x02, 1, 2, 2, 0xFE, 3}},
    };
    for (const auto& c : cases) {
        Bytes out(pack_bits_bound(uint32_t(c.row.size())));
        out.resize(pack_bits(c.row.data(), uint32_t(c.row.size()), out.data()));
        EXPECT_EQ(out, c.packed);
    }
    // Worst cases fit the bound, and every row reads back.
    for (uint32_t n : {1u, 2u, 127u, 128u, 129u, 1000u}) {
        Bytes row(n);
        for (uint32_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(i * 7 + (i % 5 == 0));
        Bytes packed(pack_bits_bound(n));
        uint32_t size = pack_bits(row.data(), n, packed.data());
        EXPECT_LE(size, pack_bits_bound(n));
        Bytes back(n);
        EXPECT_EQ(unpack_bits(packed.data(), size, back.data(), n, 1), n);
        EXPECT_EQ(back, row) << n;
    }
}

// ---- the PixMap hook ------------------------------------------------------------

struct HookedMap {
    int source_x, source_y, source_width, source_height, x, y, width, height;
    uint16_t mode;
    int depth;
};
std::vector<HookedMap> hooked;

int record_and_draw(HDC dc, const PixMapBits& b) {
    hooked.push_back(HookedMap{b.source_x, b.source_y, b.source_width, b.source_height, b.x, b.y, b.width, b.height,
                               b.mode, b.info->bmiHeader.biBitCount});
    PixMapBits copy = b;
    copy.mode = static_cast<uint16_t>(b.mode & ~0x40);
    return draw_pixmap_bits(dc, copy);
}

TEST_F(PixMaps, AHookIsHandedEveryPixMapWithItsRectsAndModeAndDrawsAsThePictureWould) {
    // Two maps: a 16-bit one whose source is part of it, drawn with the
    // dither bit; an indexed one at an offset. And a BitMap, not a PixMap.
    PictBuilder p(2, QdRect{0, 0, 20, 30});
    ReferenceImage unused(1, 1);
    BitImageRecord direct = pixmap_of(PixCase{"16", 16, 1, 12, 6, 24, false}, unused);
    direct.source = QdRect{1, 2, 5, 10};
    direct.destination = QdRect{10, 10, 14, 18};
    direct.mode = 0x40;
    append_bit_image(p, 0x98, direct);
    BitImageRecord indexed = pixmap_of(PixCase{"8", 8, 0, 10, 4, 10, true}, unused);
    indexed.destination = QdRect{0, 20, 4, 30};
    append_bit_image(p, 0x98, indexed);
    BitImageRecord bits;
    bits.pixmap = false;
    bits.row_bytes = 2;
    bits.bounds = bits.source = bits.destination = QdRect{15, 0, 17, 8};
    bits.rows = {Bytes{0xFF, 0}, Bytes{0xAA, 0}};
    append_bit_image(p, 0x90, bits);
    Bytes picture = p.finish();
    DibSurface plain(30, 20), through(30, 20);
    draw(plain, picture, RECT{0, 0, 30, 20});
    hooked.clear();
    pixmap_bits_hook = record_and_draw;
    draw(through, picture, RECT{0, 0, 30, 20});
    pixmap_bits_hook = nullptr;
    ASSERT_EQ(hooked.size(), 2u) << "the PixMaps only";
    const HookedMap& a = hooked[0];
    EXPECT_EQ(a.mode, 0x40);
    EXPECT_EQ(a.depth, 24);
    EXPECT_EQ(a.source_x, 2);
    EXPECT_EQ(a.source_y, 1);
    EXPECT_EQ(a.source_width, 8);
    EXPECT_EQ(a.source_height, 4);
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 10);
    EXPECT_EQ(a.width, 8);
    EXPECT_EQ(a.height, 4);
    EXPECT_EQ(hooked[1].x, 20);
    EXPECT_EQ(hooked[1].depth, 8);
    EXPECT_EQ(image_difference(through, plain), "");
}
