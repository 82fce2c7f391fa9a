// Damaged pictures: valid ones of every opcode family and depth, cut at
// every length and mutated (lengths, sizes, counts, rowBytes, bounds and
// table sizes at their extremes; then random bytes from a fixed seed),
// each drawn from a buffer that ends against a page no one may read.
// None may read past it, crash or loop, and each drawing puts the DC's
// state back.
#include <cstring>

#include "core/errors.h"
#include "core/frames.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/patterns.h"
#include "graphics/pict/pict_interpreter.h"
#include "tests/support/damaged_bytes.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/graphics/pict_builder.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class PictFuzz : public PictureTest {
protected:

    // Draws size bytes of the picture from the guarded buffer; false when
    // the DC's state was not put back.
    bool draw(const uint8_t* data, size_t size) {
        const uint8_t* bytes = guarded.place(data, size);
        HDC dc = surface.dc();
        DcState before = dc_state(dc);
        CatchFrame top;
        top.tag = sym_toplevel;
        top.link();
        try {
            pict_interpreter(bytes, static_cast<uint32_t>(size), RECT{0, 0, 48, 40});
        } catch (const thrower&) {
            EXPECT_EQ(last_error.code, ERR_MEMORY);  // the only error a picture may cause
        }
        return state_put_back(before, dc_state(dc));
    }
    void draw_damaged(const Bytes& picture, const char* what) {
        int restored = 0, total = 0;
        auto check = [&](const Bytes& b, size_t size) {
            ++total;
            restored += draw(b.data(), size);
        };
        for_each_damaged(picture, 400, check);
        EXPECT_EQ(restored, total) << what;
    }

    GuardedBuffer guarded{1 << 16};
    DibSurface surface{48, 40};
    GraphicObject object;
    PortOnDc port{&object, surface.dc()};
};

constexpr uint8_t GRAY[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

Bytes every_family(int version) {
    PictBuilder p(version, QdRect{0, 0, 40, 48});
    p.clip(QdRect{0, 0, 40, 48}).op(0x0C).word(2).word(1).op(0x07).point(2, 2).op(0x08).word(9);
    p.rgb_fore(0xFFFF, 0, 0).rgb_back(0, 0, 0xFFFF).pattern(0x09, GRAY).pattern(0x0A, GRAY).op(0x0B).point(4, 6);
    p.op(0x20).point(1, 1).point(30, 30).op(0x21).point(5, 40).op(0x22).point(3, 3).byte(4).byte(5).op(0x23).byte(1).byte(2);
    p.op(0x2C).word(3).byte(1).byte(2).byte(3).op(0xA1).word(100).word(5).append(Bytes(5, 9)).op(0xA0).word(1);
    for (uint16_t family : {0x30, 0x40, 0x50}) {
        for (uint16_t k = 0; k < 3; ++k) p.shape(family + k, QdRect{int16_t(k * 5), 2, int16_t(k * 5 + 9), 20});
        p.op(family + 8);
    }
    p.shape(0x61, QdRect{5, 5, 30, 30}).word(30).word(200).op(0x69).word(10).word(-90);
    p.op(0x70).word(18).rect(QdRect{0, 0, 20, 20}).point(1, 1).point(19, 10);
    p.op(0x71).word(22).rect(QdRect{0, 0, 20, 20}).point(1, 1).point(19, 10).point(4, 17);
    p.op(0x80).word(12).rect(QdRect{0, 0, 4, 4}).word(0);
    return p.finish();
}

BitImageRecord image(int pixel_size, int pack_type, int width, int height, int row_bytes, bool packed) {
    BitImageRecord r;
    r.row_bytes = row_bytes;
    r.bounds = r.source = r.destination = QdRect{0, 0, int16_t(height), int16_t(width)};
    r.pack_type = pack_type, r.pixel_size = pixel_size, r.packed = packed;
    if (pixel_size <= 8) {
        for (uint32_t i = 0; i < (1u << pixel_size) && i < 16; ++i) r.colours.push_back(i * 0x102030);
    } else {
        r.cmp_count = 3;
    }
    if (pixel_size == 16 && packed) r.item_size = 2;
    size_t row_size = pixel_size == 32 && pack_type != 1 ? 3 * width : row_bytes;
    for (int y = 0; y < height; ++y) {
        Bytes row(row_size);
        for (size_t i = 0; i < row_size; ++i) row[i] = static_cast<uint8_t>(i / 3 + y);
        r.rows.push_back(row);
    }
    return r;
}

Bytes with_images(int version, std::initializer_list<std::pair<uint16_t, BitImageRecord>> images) {
    PictBuilder p(version, QdRect{0, 0, 40, 48});
    for (const auto& [opcode, record] : images) append_bit_image(p, opcode, record);
    p.shape(0x31, QdRect{0, 0, 2, 2});
    return p.finish();
}

}  // namespace

TEST_F(PictFuzz, DamagedPicturesReadNothingPastTheirEndAndPutTheStateBack) {
    BitImageRecord bitmap = image(1, 0, 30, 3, 4, false);
    bitmap.pixmap = false;
    BitImageRecord packed_bitmap = image(1, 0, 70, 3, 10, true);
    packed_bitmap.pixmap = false;
    BitImageRecord transparent = image(8, 0, 12, 3, 12, true);
    transparent.mode = 36;
    const struct {
        const char* what;
        Bytes picture;
    } pictures[] = {
        {"every family, version 1", every_family(1)},
        {"every family, version 2", every_family(2)},
        {"indexed maps", with_images(2, {{0x98, image(8, 0, 20, 4, 20, true)},
                                         {0x98, image(2, 0, 9, 2, 4, false)},
                                         {0x98, image(4, 0, 30, 2, 16, true)},
                                         {0x98, transparent}})},
        {"direct maps", with_images(2, {{0x9A, image(16, 0, 10, 3, 20, true)},
                                        {0x9A, image(32, 4, 9, 3, 36, true)},
                                        {0x9A, image(32, 1, 2, 2, 8, false)},
                                        {0x9A, image(32, 2, 3, 2, 12, false)}})},
        {"bitmaps, version 1", with_images(1, {{0x90, bitmap}, {0x98, packed_bitmap}})},
        {"extended header", PictBuilder(QdRect{0, 0, 20, 24}, QdRect{0, 0, 40, 48}).shape(0x31, QdRect{0, 0, 9, 9}).finish()},
    };
    for (const auto& p : pictures) draw_damaged(p.picture, p.what);
}

TEST_F(PictFuzz, DamagedDibsReadNothingPastTheirEnd) {
    for (uint16_t bits : {1, 4, 8, 16, 24, 32}) {
        BITMAPINFOHEADER h{};
        h.biSize = 40, h.biWidth = 7, h.biHeight = 5, h.biPlanes = 1, h.biBitCount = bits;
        uint32_t table = bits <= 8 ? 4u << bits : 0;
        uint32_t rows = ((7 * bits + 31) / 32) * 4 * 5;
        Bytes dib(40 + table + rows, 0x5A);
        std::memcpy(dib.data(), &h, 40);
        int restored = 0, total = 0;
        for (size_t n = 0; n <= dib.size(); ++n, ++total) restored += draw(dib.data(), n);
        for (size_t at = 4; at < 40; at += 2) {
            for (uint16_t value : {0x0000, 0x0001, 0x7FFF, 0x8000, 0xFFFF}) {
                Bytes m = dib;
                m[at] = static_cast<uint8_t>(value), m[at + 1] = static_cast<uint8_t>(value >> 8);
                ++total, restored += draw(m.data(), m.size());
            }
        }
        EXPECT_EQ(restored, total) << bits << " bits";
    }
}
