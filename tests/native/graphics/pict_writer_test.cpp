// The PICT writer, byte for byte against the published layout and read
// back by the interpreter equal to its source pixels; and the captures of
// rects of DCs and offscreens as DIBs and pictures.
#include <cstring>

#include "core/handles.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/offscreen_world.h"
#include "graphics/pict/dib_capture.h"
#include "graphics/pict/draw_picture.h"
#include "graphics/pict/picture_capture.h"
#include "graphics/pict/pict_writer.h"
#include "system/resource_manager.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/graphics/offscreen_resources.h"
#include "tests/support/graphics/pict_builder.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// The resource id under which SetUp stores the gray ramp. The offscreens are built with this id as
// their colour table, so index i in their bits is expected to draw as gray_ramp()[i].
constexpr int16_t GRAYS = 300;

// Copies the contents out while the handle is locked, so the result stays usable after the handle
// is disposed, as the first test does before it compares.
Bytes bytes_of(Handle h) {
    HandleLock lock(h);
    return Bytes(lock.bytes(), lock.bytes() + GetHandleSize(h));
}

// A packed DIB whose pixel (x, y) (y from the top) is value(x, y): an
// index, or for 16 bits and more 0x00RRGGBB.
struct DibSpec {
    int width, height, bits;
    bool top_down = false;
    int compression = BI_RGB;
    // Written as given, after the header. make_dib and expected_colour look only at whether the
    // list is empty: at 16 bits a non-empty one means 5-6-5 pixels, so other mask values would not
    // match the pixels written.
    std::vector<uint32_t> masks = {};  // of BI_BITFIELDS
};

// Takes an index up to 255; beyond that the green term would wrap. Green alone differs for each
// index, so no two share a colour and a mixed-up index shows. Index 5 gives red 25, green 250,
// blue 55: 0x19FA37.
uint32_t test_colour(uint32_t i) { return (i * 5 % 256) << 16 | (255 - i) << 8 | (i * 11 % 256); }
uint32_t value_at(const DibSpec& d, int x, int y) {
    // The modulo keeps the index inside the table: at 4 bits, pixel (3, 2) is 19 % 16 = 3.
    if (d.bits <= 8) return uint32_t(x * 3 + y * 5) % (1u << d.bits);
    // The arithmetic binds tighter than the shifts, and those tighter than the ors. Pixel (2, 1)
    // has red 87, green 63 and blue 18, so 0x573F12.
    return uint32_t(x * 40 + 7) % 256 << 16 | uint32_t(y * 60 + 3) % 256 << 8 | uint32_t(x * y * 9) % 256;
}

// Builds header, colour table (8 bits and less), masks and rows, in that order. The pixels come
// from value_at, which expected_colour uses as well, so a test can compare a drawn picture without
// decoding these bytes.
Bytes make_dib(const DibSpec& d) {
    BITMAPINFOHEADER h{};
    // A negative height marks a DIB whose first stored row is the top one.
    h.biSize = 40, h.biWidth = d.width, h.biHeight = d.top_down ? -d.height : d.height;
    h.biPlanes = 1, h.biBitCount = static_cast<WORD>(d.bits), h.biCompression = d.compression;
    Bytes out(40);
    std::memcpy(out.data(), &h, 40);
    if (d.bits <= 8) {
        for (uint32_t i = 0; i < (1u << d.bits); ++i) {
            uint32_t c = test_colour(i);
            // Table entries are stored blue, green, red and a zero byte, the reverse of the
            // 0x00RRGGBB value.
            out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
        }
    }
    for (uint32_t m : d.masks) out.insert(out.end(), {uint8_t(m), uint8_t(m >> 8), uint8_t(m >> 16), uint8_t(m >> 24)});
    // Rows are padded to whole 32-bit units: 10 pixels of 8 bits are 80 bits, rounded up to 12
    // bytes.
    size_t stride = (size_t(d.width) * d.bits + 31) / 32 * 4;
    size_t rows_at = out.size();
    out.resize(rows_at + stride * d.height, 0);
    for (int y = 0; y < d.height; ++y) {
        // y counts from the top in both layouts. Bottom-up with a height of 3, row 0 lands in
        // stored row 2.
        uint8_t* row = &out[rows_at + stride * (d.top_down ? y : d.height - 1 - y)];
        for (int x = 0; x < d.width; ++x) {
            uint32_t v = value_at(d, x, y);
            uint8_t r = uint8_t(v >> 16), g = uint8_t(v >> 8), b = uint8_t(v);
            switch (d.bits) {
            // The leftmost pixel is the highest bit. Or-ing bits in works because resize filled
            // the rows with zeros; the 4-bit case relies on that too, with even x in the high
            // half.
            case 1: row[x / 8] |= uint8_t(v << (7 - x % 8)); break;
            case 4: row[x / 2] |= uint8_t(v << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = uint8_t(v); break;
            case 16: {
                // 5-5-5 without masks, 5-6-5 with them. The low bits dropped here are the ones
                // expected_colour drops.
                uint32_t p = d.masks.empty() ? (r >> 3) << 10 | (g >> 3) << 5 | b >> 3 : (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
                row[2 * x] = uint8_t(p), row[2 * x + 1] = uint8_t(p >> 8);
                break;
            }
            case 24: row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r; break;
            // The fourth byte is deliberately not zero. It is no part of the colour, and
            // expected_colour leaves it out, so a reader that let it into a channel would fail the
            // comparison.
            case 32: row[4 * x] = b, row[4 * x + 1] = g, row[4 * x + 2] = r, row[4 * x + 3] = 0x99; break;
            }
        }
    }
    return out;
}

// The colour a DIB's pixel stands for, as 8-bit channels.
uint32_t expected_colour(const DibSpec& d, int x, int y) {
    uint32_t v = value_at(d, x, y);
    if (d.bits <= 8) return test_colour(v);
    if (d.bits != 16) return v;
    // Refills the low bits from the top ones, so that full intensity stays full: 31 becomes 248 |
    // 7 = 255. A green of 63 comes back as 57 from 5 bits and as 60 from 6, which tells the two
    // 16-bit layouts apart.
    auto widen = [](uint32_t c, int bits) { return bits == 5 ? (c << 3) | (c >> 2) : (c << 2) | (c >> 4); };
    uint32_t r = (v >> 16 & 255) >> 3, b = (v & 255) >> 3;
    bool six = !d.masks.empty();
    uint32_t g = (v >> 8 & 255) >> (six ? 2 : 3);
    return widen(r, 5) << 16 | widen(g, six ? 6 : 5) << 8 | widen(b, 5);
}

class Writer : public BootedTest {
protected:
    void SetUp() override {
        // The base is set up first and torn down last, so the resource file is opened and closed
        // while it is still in place.
        BootedTest::SetUp();
        open_test_resources(dir, {{"clut", GRAYS, "", 0, clut_resource(gray_ramp())}});
        current_port = PortRecord{};
    }
    void TearDown() override {
        // Runs before the member dir is destroyed, so no resource file in that directory is still
        // open by then.
        close_all_res_files();
        current_port = PortRecord{};
        BootedTest::TearDown();
    }
    // The picture drawn at its frame on a fresh surface.
    static void draw(DibSurface& surface, Handle picture) {
        // Using the picture's own frame as the destination draws it unscaled, so surface pixels
        // can be compared one to one. The port is declared after the object it refers to and
        // therefore goes away first.
        GraphicObject object;
        PortOnDc port(&object, surface.dc());
        RECT frame = get_picture_frame(picture);
        DrawPicture(picture, &frame);
    }

    ScratchDir dir;
};

// The 2,176 bytes before the rows, from the published layout.
Bytes fixed_part(uint16_t size, int16_t w, int16_t h, uint16_t row_bytes, const std::vector<uint32_t>& colours) {
    Bytes b;
    // Picture words are big-endian, unlike the little-endian DIB fields above.
    auto word = [&](uint32_t v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); };
    // Top, left, bottom, right: the height comes before the width.
    auto frame = [&] { word(0), word(0), word(h), word(w); };
    // The words are joined by comma operators, which run left to right, so the bytes land in the
    // order written.
    word(size), frame(), word(0x0011), word(0x02FF), word(0x0C00), word(0xFFFE), word(0);
    word(0x0048), word(0), word(0x0048), word(0), frame(), word(0), word(0);
    word(0x001E), word(0x0001), word(10), frame();
    // The row bytes sit at offset 56, where a later test reads them. The high bit marks a pixel
    // map rather than a bitmap.
    word(0x0098), word(row_bytes | 0x8000), frame(), word(0), word(0), word(0), word(0);
    word(0x0048), word(0), word(0x0048), word(0), word(0), word(8), word(1), word(8);
    word(0), word(0), word(0x0002), word(0x4768), word(0), word(0), word(0), word(0x0804), word(0x8000), word(255);
    // Each entry is an index and three 16-bit channels, 8 bytes, so the table fills 2,048 of the
    // 2,176. Multiplying by 257 repeats the byte: 0xFA becomes 0xFAFA. Entries past the given
    // colours are black.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i < colours.size() ? colours[i] : 0;
        word(i), word((c >> 16 & 255) * 257), word((c >> 8 & 255) * 257), word((c & 255) * 257);
    }
    frame(), frame(), word(0);
    return b;
}

}  // namespace

TEST_F(Writer, ATenByThreePictureOfOneColourHasThePublishedBytes) {
    DibSpec spec{10, 3, 8};
    Bytes dib = make_dib(spec);
    // Overwrites all three 12-byte rows, padding included, with index 5. The picture's rows are 10
    // bytes, so the padding must not appear in it.
    std::fill(dib.end() - 12 * 3, dib.end(), 5);
    Handle h = handle_of(dib);
    Handle picture = dib_handle_to_pict(h);
    DisposeHandle(h);
    ASSERT_NE(picture, 0u);
    Bytes bytes = bytes_of(picture);
    DisposeHandle(picture);
    ASSERT_EQ(bytes.size(), 2188u);
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 256; ++i) colours.push_back(test_colour(i));
    Bytes expected = fixed_part(2188, 10, 3, 10, colours);
    // Each row is a count of 2, then a run: 0xF7 is 247, and 257 - 247 = 10 repeats of 5. The
    // three rows take 9 bytes, so 2,176 + 9 + 3 gives 2,188.
    for (int row = 0; row < 3; ++row) expected.insert(expected.end(), {0x02, 0xF7, 5});
    expected.insert(expected.end(), {0x00, 0x00, 0xFF});  // the pad, then the end
    EXPECT_EQ(bytes, expected);
}

TEST_F(Writer, RowsOverTwoHundredFiftyBytesCountInWords) {
    DibSpec spec{251, 2, 8};
    Handle h = handle_of(make_dib(spec));
    Handle picture = dib_handle_to_pict(h);
    DisposeHandle(h);
    ASSERT_NE(picture, 0u);
    Bytes bytes = bytes_of(picture);
    // The odd width of 251 is rounded up to an even 252, which passes 250 and so turns each row's
    // count from a byte into a word.
    EXPECT_EQ(read_be16(&bytes[56]), 0x8000 | 252);
    // The packed length varies by row, so the second count can be found only by stepping over the
    // first row: 2,176 + 2 + first.
    uint32_t first = read_be16(&bytes[2176]);
    uint32_t second = read_be16(&bytes[2178 + first]);
    // The 4 is the two count words. The size checked next adds the 2,176 fixed bytes and the same
    // three closing bytes as in the ten by three picture.
    size_t rows = 4 + first + second;
    EXPECT_EQ(bytes.size(), 2179 + rows);
    DibSurface surface(251, 2);
    draw(surface, picture);
    DisposeHandle(picture);
    ReferenceImage expected(251, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 251; ++x) expected.set(x, y, expected_colour(spec, x, y));
    }
    EXPECT_EQ(image_difference(surface, expected), "");
}

TEST_F(Writer, EveryDepthReadsBackAsItsSourcePixels) {
    const DibSpec cases[] = {
        {7, 5, 8},
        {7, 5, 8, true},
        {9, 4, 4},
        {13, 3, 1},
        {5, 4, 24},
        {70, 3, 32},
        {1, 3, 24},    // a map 3 wide
        {64, 2, 32},   // a map 67 wide
        {3, 2, 8},     // plain rows
        {230, 2, 8},   // rows of 252 bytes
        {6, 3, 16},
        {6, 3, 16, true, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}},
        {4, 2, 32, false, BI_BITFIELDS, {0xFF0000, 0x00FF00, 0x0000FF}},
    };
    // The DIB is disposed before the picture is drawn, so the picture must hold its pixels itself.
    // Expected colours are computed from the spec, not read from the DIB.
    for (const DibSpec& spec : cases) {
        Handle h = handle_of(make_dib(spec));
        Handle picture = dib_handle_to_pict(h);
        DisposeHandle(h);
        ASSERT_NE(picture, 0u) << spec.bits << " bits";
        EXPECT_EQ(get_picture_frame(picture).right, spec.width);
        DibSurface surface(spec.width, spec.height);
        draw(surface, picture);
        DisposeHandle(picture);
        ReferenceImage expected(spec.width, spec.height);
        for (int y = 0; y < spec.height; ++y) {
            for (int x = 0; x < spec.width; ++x) expected.set(x, y, expected_colour(spec, x, y));
        }
        EXPECT_EQ(image_difference(surface, expected), "") << spec.bits << " bits, width " << spec.width;
    }
}

TEST_F(Writer, DirectPicturesAreAtMost8191Wide) {
    for (int width : {8191, 8192}) {
        Handle h = handle_of(make_dib(DibSpec{width, 1, 24}));
        Handle picture = dib_handle_to_pict(h);
        DisposeHandle(h);
        EXPECT_EQ(picture != 0, width == 8191);
        // The refused width passes its 0 through here as well.
        DisposeHandle(picture);
    }
    // No DIB, or rows past the handle: nothing.
    Bytes cut = make_dib(DibSpec{4, 4, 24});
    // The full DIB is 40 + 4 rows of 12 = 88 bytes; at 87 the last row is one byte short. The 60
    // zero bytes beside it fail differently, as their header size is 0.
    cut.pop_back();
    for (const Bytes& b : {cut, Bytes(60, 0)}) {
        Handle h = handle_of(b);
        EXPECT_EQ(dib_handle_to_pict(h), 0u);
        DisposeHandle(h);
    }
}

TEST_F(Writer, AnOffscreenWithAColourTableGivesItsOwnRowsBottomUp) {
    OffscreenWorld* o = offscreen_construct(RECT{0, 0, 20, 40}, 8, nullptr, 1, make_fixnum(GRAYS));
    // GDI may still hold batched drawing, so it is flushed before the bits are touched directly.
    GdiFlush();
    auto* bits = static_cast<uint8_t*>(o->bits);
    int stride = dib_row_bytes_of_offscreen(o);
    for (int y = 0; y < 40; ++y) {
        // Reaches at most 39 * 6 + 19 = 253, so no value wraps, and neighbouring rows and columns
        // differ.
        for (int x = 0; x < 20; ++x) bits[y * stride + x] = static_cast<uint8_t>(y * 6 + x);
    }
    const struct {
        RECT rect;
        RECT pixels;  // what of the offscreen it holds
    } cases[] = {
        {{0, 10, 20, 30}, {0, 10, 20, 30}},
        {{10, 35, 30, 60}, {10, 35, 20, 40}},  // cut to the offscreen
    };
    for (const auto& c : cases) {
        Handle h = capture_picture_handle(o, c.rect, false);
        ASSERT_NE(h, 0u);
        Bytes dib = bytes_of(h);
        int width = c.pixels.right - c.pixels.left, height = c.pixels.bottom - c.pixels.top;
        int row_bytes = (width + 3) / 4 * 4;
        // 1,064 is the 40-byte header and 256 table entries of 4 bytes. The second rect, cut to 10
        // by 5 pixels, adds 5 rows of 12 for 1,124.
        ASSERT_EQ(dib.size(), 1064u + row_bytes * height);
        BITMAPINFOHEADER header;
        std::memcpy(&header, dib.data(), 40);
        EXPECT_EQ(header.biWidth, width);
        EXPECT_EQ(header.biHeight, height);
        // Zero means the full table for the bit count, here 256 colours.
        EXPECT_EQ(header.biClrUsed, 0u);
        for (int i = 0; i < height; ++i) {
            // Row i from the top is stored height - 1 - i rows in, as the capture is bottom-up.
            const uint8_t* row = &dib[1064 + (height - 1 - i) * row_bytes];
            for (int x = 0; x < width; ++x) ASSERT_EQ(row[x], uint8_t((c.pixels.top + i) * 6 + c.pixels.left + x));
        }
        // As a picture, the grays the bytes stand for.
        Handle picture = dib_handle_to_pict(h);
        DisposeHandle(h);
        ASSERT_NE(picture, 0u);
        DibSurface surface(width, height);
        draw(surface, picture);
        DisposeHandle(picture);
        // The bottom right pixel depends on both the crop and the row order. For the second rect
        // it is index 39 * 6 + 19 = 253.
        EXPECT_EQ(surface.pixel(width - 1, height - 1),
                  gray_ramp()[uint8_t((c.pixels.bottom - 1) * 6 + c.pixels.right - 1)]);
    }
    delete_offscreen(o);
}

// At 16 and 32 bits the pixels are direct: the header, then the rows.
TEST_F(Writer, ADirectOffscreenWithAColourTableGivesItsRowsAfterTheHeader) {
    for (int depth : {16, 32}) {
        OffscreenWorld* o = offscreen_construct(RECT{0, 0, 20, 10}, static_cast<int16_t>(depth), nullptr, 1,
                                                make_fixnum(GRAYS));
        // Full red loses nothing at 16 bits, as 31 widens back to 255, so one expected image
        // serves both depths.
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT part{5, 2, 15, 8};
        FillRect(o->own_dc, &part, red);
        DeleteObject(red);
        GdiFlush();
        Handle h = capture_picture_handle(o, RECT{0, 0, 20, 10}, false);
        ASSERT_NE(h, 0u);
        // 40 bytes at 16 bits and 80 at 32, which makes the handle 440 or 840 bytes with no table
        // or masks in it.
        int row_bytes = (20 * depth + 31) / 32 * 4;
        EXPECT_EQ(GetHandleSize(h), 40 + row_bytes * 10) << depth;
        // The captured DIB is drawn as it is, then as a converted picture. In the first round
        // picture is h itself, so only a converted one is disposed inside the loop.
        for (bool convert : {false, true}) {
            Handle picture = convert ? dib_handle_to_pict(h) : h;
            ASSERT_NE(picture, 0u);
            DibSurface surface(20, 10);
            draw(surface, picture);
            if (convert) DisposeHandle(picture);
            ReferenceImage expected(20, 10);
            expected.fill_rect(5, 2, 15, 8, 0xFF0000);
            EXPECT_EQ(image_difference(surface, expected), "") << depth << (convert ? ", as PICT" : "");
        }
        DisposeHandle(h);
        delete_offscreen(o);
    }
}

// At 1 and 4 bits the table is the 2 or 16 colours the bit count indexes,
// the rows right after it: as a DIB and as PICT the pixels draw as the
// offscreen's indexes stand for, a rect from a column inside a byte too.
TEST_F(Writer, AnOffscreenOfFewBitsGivesTheColoursItsBitsIndexThenItsRows) {
    for (int depth : {1, 4}) {
        OffscreenWorld* o = offscreen_construct(RECT{0, 0, 20, 10}, static_cast<int16_t>(depth), nullptr, 1,
                                                make_fixnum(GRAYS));
        GdiFlush();
        auto* bits = static_cast<uint8_t*>(o->bits);
        int stride = dib_row_bytes_of_offscreen(o);
        auto index = [depth](int x, int y) { return uint32_t(x * 3 + y * 5) % (1u << depth); };
        for (int y = 0; y < 11; ++y) {
            // Cleared first because the pixels are or-ed in below.
            std::memset(bits + y * stride, 0, stride);
            for (int x = 0; x < 20; ++x) {
                int at = x * depth;
                // Pixels fill each byte from its high end. At 4 bits, x = 3 starts at bit 12: byte
                // 1, shift 0, the low half. At 1 bit it is byte 0, shift 4.
                bits[y * stride + at / 8] |= uint8_t(index(x, y) << (8 - depth - at % 8));
            }
        }
        // Column 3 starts inside a byte at both depths, so the capture has to shift pixels and
        // cannot copy whole bytes.
        const RECT rect{3, 2, 17, 9};
        const int width = 14, height = 7;
        Handle h = capture_picture_handle(o, rect, false);
        ASSERT_NE(h, 0u) << depth;
        int row_bytes = (width * depth + 31) / 32 * 4;
        // 4 << depth is the table, 4 bytes for each of 2 or 16 colours. The totals are 40 + 8 + 28
        // = 76 bytes at 1 bit and 40 + 64 + 56 = 160 at 4.
        EXPECT_EQ(GetHandleSize(h), 40 + (4 << depth) + row_bytes * height) << depth;
        ReferenceImage expected(width, height);
        for (int y = 0; y < height; ++y) {
            // The index is taken at offscreen coordinates, so a capture shifted by even one column
            // or row shows.
            for (int x = 0; x < width; ++x) expected.set(x, y, gray_ramp()[index(rect.left + x, rect.top + y)]);
        }
        for (bool convert : {false, true}) {
            Handle picture = convert ? dib_handle_to_pict(h) : h;
            ASSERT_NE(picture, 0u);
            DibSurface surface(width, height);
            draw(surface, picture);
            if (convert) DisposeHandle(picture);
            EXPECT_EQ(image_difference(surface, expected), "") << depth << (convert ? ", as PICT" : "");
        }
        DisposeHandle(h);
        delete_offscreen(o);
    }
}

TEST_F(Writer, ATrueColourCaptureConvertsToDirectPixels) {
    DibSurface source(30, 20);
    for (int y = 0; y < 20; ++y) {
        // Each channel stays within a byte over the 30 by 20 surface: at most 232 and 228, and
        // blue no lower than 152.
        for (int x = 0; x < 30; ++x) SetPixel(source.dc(), x, y, RGB(x * 8, y * 12, 200 - x - y));
    }
    HDC screen = GetDC(nullptr);
    // This and the palette check below depend on the machine: they fail on a palette-based
    // display.
    EXPECT_EQ(palette_size(screen), -1);  // a true-colour screen: no explicit palette
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(create_explicit_palette(), nullptr);
    Handle picture;
    {
        GraphicObject object;
        PortOnDc port(&object, source.dc());
        // Past the memory DC's bitmap: cut to it.
        picture = capture_picture_handle(nullptr, RECT{10, 5, 100, 100}, true);
    }
    ASSERT_NE(picture, 0u);
    RECT frame = get_picture_frame(picture);
    EXPECT_EQ(frame.right, 20);
    EXPECT_EQ(frame.bottom, 15);
    DibSurface surface(20, 15);
    draw(surface, picture);
    DisposeHandle(picture);
    ReferenceImage expected(20, 15);
    for (int y = 0; y < 15; ++y) {
        // Shifted by the rect's corner, (10, 5), since the picture's own pixels start at 0.
        for (int x = 0; x < 20; ++x) expected.set(x, y, source.pixel(x + 10, y + 5));
    }
    EXPECT_EQ(image_difference(surface, expected), "");
}

TEST_F(Writer, ACaptureFromTheScreenIsCutToTheDevice) {
    HDC screen = GetDC(nullptr);
    int width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES);
    // The rect starts 5 columns and 4 rows before the screen's far corner and runs 10 past it on
    // both axes, so just 5 by 4 pixels exist to copy.
    HBITMAP bitmap = copy_dc_rect_to_bitmap(screen, RECT{width - 5, height - 4, width + 10, height + 10});
    // Left equals right, so there is nothing to capture and the result is null, not an empty
    // bitmap.
    EXPECT_EQ(capture_dc_rect(screen, RECT{5, 5, 5, 10}), nullptr);  // empty
    ReleaseDC(nullptr, screen);
    ASSERT_NE(bitmap, nullptr);
    BITMAP b;
    GetObjectA(bitmap, sizeof b, &b);
    EXPECT_EQ(b.bmWidth, 5);
    EXPECT_EQ(b.bmHeight, 4);
    DeleteObject(bitmap);
}
