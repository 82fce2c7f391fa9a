// Offscreen worlds read back: their bitmaps at every depth, their colour
// tables from 'clut' resources, their masks, CopyBits in the transparent
// mode and the byte blends of 8-bit offscreens, the offscreens of
// pictures, and what a failing construction leaves.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/handles.h"
#include "graphics/current_port.h"
#include "graphics/offscreen_world.h"
#include "graphics/pict/dib_capture.h"
#include "library/native_objects.h"
#include "system/resource_manager.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/graphics/offscreen_resources.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF;

enum ClutId : int16_t { GRAYS = 128, RED_AT_255 = 129, SHORT_DATA = 130, EIGHT_COLOURS = 131 };

// The native storage allocated and not freed, the allocations failing
// after a number of them.
int outstanding = 0, allocations_left = -1;
void* counted_allocate(uint32_t bytes) {
    if (allocations_left == 0) return nullptr;
    if (allocations_left > 0) --allocations_left;
    ++outstanding;
    return std::malloc(bytes);
}
void counted_free(void* p) {
    --outstanding;
    std::free(p);
}

uint32_t dc_pixel(HDC dc, int x, int y) {
    COLORREF c = GetPixel(dc, x, y);
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

class Offscreens : public BootedTest {
protected:
    void SetUp() override {
        BootedTest::SetUp();
        // Index 255 red and index 7 white; a count past the data; eight.
        std::vector<uint32_t> red_at_255(256, 0x808080);
        red_at_255[7] = WHITE;
        red_at_255[255] = RED;
        open_test_resources(dir, {
                                     {"clut", GRAYS, "", 0, clut_resource(gray_ramp())},
                                     {"clut", RED_AT_255, "", 0, clut_resource(red_at_255)},
                                     {"clut", SHORT_DATA, "", 0, clut_resource({RED, GREEN, BLUE}, 200)},
                                     {"clut", EIGHT_COLOURS, "", 0,
                                      clut_resource({BLACK, RED, GREEN, BLUE, WHITE, RED, GREEN, BLUE})},
                                     {"PICT", 128, "", 0, picture_frame_resource(10, 20, 60, 120)},
                                     {"PICT", 129, "", 0, Bytes(9, 0)},
                                 });
        current_port = PortRecord{};
    }
    void TearDown() override {
        for (OffscreenWorld* o : made) delete_offscreen(o);
        close_all_res_files();
        current_port = PortRecord{};
        BootedTest::TearDown();
    }
    OffscreenWorld* make(const RECT& r, int16_t depth, Value clut_id = nil, int16_t levels = 1) {
        OffscreenWorld* o = offscreen_construct(r, depth, nullptr, levels, clut_id);
        made.push_back(o);
        return o;
    }
    // Byte pixels of an 8-bit offscreen, addressed from (0, 0).
    static uint8_t& byte_at(OffscreenWorld* o, int x, int y) {
        GdiFlush();
        return static_cast<uint8_t*>(o->bits)[y * dib_row_bytes_of_offscreen(o) + x];
    }
    static void fill_bytes(OffscreenWorld* o, uint8_t value) {
        for (int y = 0; y < dib_height_of_offscreen(o); ++y) {
            for (int x = 0; x < dib_width_of_offscreen(o); ++x) byte_at(o, x, y) = value;
        }
    }
    // Paints the rect black in the offscreen.
    static void paint_black(OffscreenWorld* o, const RECT& r) {
        FillRect(o->own_dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }

    ScratchDir dir;
    std::vector<OffscreenWorld*> made;
};

}  // namespace

TEST_F(Offscreens, EveryDepthGivesADrawableBitmapOneRowHigherThanItsRect) {
    struct Case {
        int16_t depth;
        Value clut;
        int bits;  // of the bitmap; 0: the display's
        bool byte_pixels;
    };
    HDC screen = GetDC(nullptr);
    int display_bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    for (Case c : {Case{0, nil, 0, false}, Case{1, nil, 1, false}, Case{8, nil, 0, false}, Case{24, nil, 0, false},
                   Case{32, nil, 0, false}, Case{8, make_fixnum(GRAYS), 8, true},
                   Case{24, make_fixnum(GRAYS), 24, false}, Case{4, make_fixnum(EIGHT_COLOURS), 4, false}}) {
        SCOPED_TRACE(c.depth);
        OffscreenWorld* o = make(RECT{0, 0, 100, 50}, c.depth, c.clut);
        BITMAP bm;
        ASSERT_TRUE(GetObjectA(o->bitmap, sizeof bm, &bm));
        EXPECT_EQ(bm.bmWidth, 100);
        EXPECT_EQ(bm.bmHeight, 51);
        EXPECT_EQ(bm.bmBitsPixel * bm.bmPlanes, c.bits ? c.bits : display_bits);
        EXPECT_EQ(o->has_byte_pixels(), c.byte_pixels);
        EXPECT_EQ(dib_height_of_offscreen(o), c.clut == nil ? 0 : 50);
        // White, and drawn into: the bitmap is the DC's.
        EXPECT_EQ(dc_pixel(o->own_dc, 99, 50), WHITE);
        paint_black(o, RECT{10, 10, 20, 20});
        EXPECT_EQ(dc_pixel(o->own_dc, 15, 15), BLACK);
        EXPECT_EQ(dc_pixel(o->own_dc, 25, 15), WHITE);
    }
}

TEST_F(Offscreens, TheColourTableIsTheClutsAsFarAsItsDataGoes) {
    OffscreenWorld* o = make(RECT{0, 0, 8, 8}, 8, make_fixnum(SHORT_DATA));
    const BITMAPINFO* info = static_cast<const BITMAPINFO*>(o->bitmap_info);
    EXPECT_EQ(info->bmiHeader.biClrUsed, 3u);
    EXPECT_EQ(info->bmiHeader.biHeight, -9);
    const RGBQUAD& green = info->bmiColors[1];
    EXPECT_EQ((uint32_t(green.rgbRed) << 16) | (uint32_t(green.rgbGreen) << 8) | green.rgbBlue, GREEN);
    EXPECT_EQ(dib_row_bytes(o, 5), 8);
    // Index 2 is blue.
    byte_at(o, 3, 3) = 2;
    EXPECT_EQ(dc_pixel(o->own_dc, 3, 3), BLUE);
    // A depth of 1 holds two of the table's colours.
    OffscreenWorld* one = make(RECT{0, 0, 8, 8}, 1, make_fixnum(EIGHT_COLOURS));
    EXPECT_EQ(static_cast<const BITMAPINFO*>(one->bitmap_info)->bmiHeader.biClrUsed, 2u);
}

TEST_F(Offscreens, AFailingConstructionFreesWhatItBuilt) {
    seam::SeamGuard<void* (*)(uint32_t)> allocate(native_storage_allocate, counted_allocate);
    seam::SeamGuard<void (*)(void*)> release(native_storage_free, counted_free);
    outstanding = 0;
    // Each fails in the first level, after the nested ones were built.
    expect_error(60, nil, [] { offscreen_construct(RECT{0, 0, 10, 10}, 8, nullptr, 3, make_fixnum(999)); });
    expect_error(9, nil, [] { offscreen_construct(RECT{0, 0, 10, 10}, 3, nullptr, 3, make_fixnum(GRAYS)); });
    expect_error(9, nil, [] { offscreen_construct(RECT{0, 0, 30000, 30000}, 0, nullptr, 1, nil); });
    allocations_left = 2;
    expect_error(9, nil, [] { offscreen_construct(RECT{0, 0, 10, 10}, 0, nullptr, 3, nil); });
    allocations_left = -1;
    EXPECT_EQ(outstanding, 0);
    // A built one is freed with its levels and its mask.
    OffscreenWorld* o = offscreen_construct(RECT{0, 0, 10, 10}, 8, nullptr, 3, make_fixnum(GRAYS));
    make_offscreen_mask(o);
    ASSERT_NE(o->nested, nullptr);
    ASSERT_NE(o->nested->nested, nullptr);
    EXPECT_EQ(o->nested->nested->nested, nullptr);
    EXPECT_EQ(outstanding, 4);
    HDC nested_dc = o->nested->own_dc;
    HBITMAP mask_bitmap = o->mask->bitmap;
    delete_offscreen(o);
    EXPECT_EQ(outstanding, 0);
    EXPECT_EQ(GetObjectType(nested_dc), 0u);
    EXPECT_EQ(GetObjectType(mask_bitmap), 0u);
}

TEST_F(Offscreens, TheMaskHoldsEveryPixelWhoseColourIsNotWhite) {
    // By colour, not by index: here 7 is white and 255 red.
    OffscreenWorld* o = make(RECT{0, 0, 16, 4}, 8, make_fixnum(RED_AT_255));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 16; ++x) byte_at(o, x, y) = x < 8 ? 7 : 255;
    }
    make_offscreen_mask(o);
    for (int x : {0, 7, 8, 15}) EXPECT_EQ(dc_pixel(o->mask->own_dc, x, 2), x < 8 ? BLACK : WHITE) << x;
    // A display bitmap: white but for a black square.
    OffscreenWorld* d = make(RECT{0, 0, 30, 20}, 0);
    paint_black(d, RECT{5, 5, 9, 9});
    make_offscreen_mask(d);
    EXPECT_EQ(dc_pixel(d->mask->own_dc, 5, 5), WHITE);
    EXPECT_EQ(dc_pixel(d->mask->own_dc, 8, 8), WHITE);
    EXPECT_EQ(dc_pixel(d->mask->own_dc, 9, 8), BLACK);
    EXPECT_EQ(dc_pixel(d->mask->own_dc, 4, 5), BLACK);
    // Computed again after the image changed.
    paint_black(d, RECT{20, 10, 21, 11});
    compute_offscreen_mask(d);
    EXPECT_EQ(dc_pixel(d->mask->own_dc, 20, 10), WHITE);
}

TEST_F(Offscreens, TransparentCopiesLeaveTheDestinationUnderTheWhiteUntinted) {
    OffscreenWorld* o = make(RECT{0, 0, 20, 20}, 0);
    paint_black(o, RECT{5, 5, 10, 10});
    RECT gray_square{10, 5, 15, 10};
    FillRect(o->own_dc, &gray_square, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    make_offscreen_mask(o);
    uint32_t gray = dc_pixel(o->own_dc, 12, 7);
    struct Case {
        const char* what;
        const OffscreenWorld* mask;
        RECT destination;
        int scale;
    };
    for (Case c : {Case{"through the mask", o->mask, RECT{0, 0, 20, 20}, 1},
                   Case{"stretched", o->mask, RECT{0, 0, 40, 40}, 2},
                   Case{"without a mask", nullptr, RECT{0, 0, 20, 20}, 1}}) {
        SCOPED_TRACE(c.what);
        DibSurface destination(40, 40, GREEN);
        // The port's colours: a red foreground and a blue background.
        SetTextColor(destination.dc(), RGB(255, 0, 0));
        SetBkColor(destination.dc(), RGB(0, 0, 255));
        CopyBits(o->own_dc, c.mask, destination.dc(), RECT{0, 0, 20, 20}, c.destination, TRANSFER_TRANSPARENT);
        ReferenceImage expected(40, 40, GREEN);
        int k = c.scale;
        if (!c.mask) expected.fill_rect(0, 0, 20, 20, WHITE);
        expected.fill_rect(5 * k, 5 * k, 10 * k, 10 * k, BLACK);
        expected.fill_rect(10 * k, 5 * k, 15 * k, 10 * k, gray);
        EXPECT_EQ(image_difference(destination, expected), "");
        EXPECT_EQ(GetTextColor(destination.dc()), RGB(255, 0, 0));
        EXPECT_EQ(GetBkColor(destination.dc()), RGB(0, 0, 255));
    }
    // An all-white image has an empty mask: nothing comes through.
    OffscreenWorld* white = make(RECT{0, 0, 20, 20}, 0);
    make_offscreen_mask(white);
    DibSurface destination(20, 20, GREEN);
    CopyBits(white->own_dc, white->mask, destination.dc(), RECT{0, 0, 20, 20}, RECT{0, 0, 20, 20},
             TRANSFER_TRANSPARENT);
    EXPECT_EQ(image_difference(destination, ReferenceImage(20, 20, GREEN)), "");
}

TEST_F(Offscreens, ByteBlendsAreExactAndClippedToBothImages) {
    struct Case {
        const char* what;
        uint32_t mode;
        RECT source, destination;
        uint8_t s, d;
        // The destination's rect of changed bytes and their value.
        RECT changed;
        uint8_t result;
    };
    const RECT all{0, 0, 8, 6};
    for (Case c : {
             Case{"the darker, white source", TRANSFER_DARKEST, all, all, 255, 90, all, 90},
             Case{"the darker", TRANSFER_DARKEST, all, all, 40, 90, all, 40},
             Case{"darken by white", TRANSFER_DARKEN_BY, all, all, 255, 77, all, 77},
             Case{"darken by black", TRANSFER_DARKEN_BY, all, all, 0, 200, all, 1},
             Case{"darken by black, black", TRANSFER_DARKEN_BY, all, all, 0, 0, all, 0},
             Case{"darken by half", TRANSFER_DARKEN_BY, all, all, 128, 200, all, 101},
             Case{"left of and above", TRANSFER_DARKEST, all, RECT{-2, -1, 6, 5}, 10, 90, RECT{0, 0, 6, 5}, 10},
             Case{"past right and bottom", TRANSFER_DARKEST, all, RECT{5, 4, 13, 10}, 10, 90, RECT{5, 4, 8, 6}, 10},
             Case{"a source corner before the image", TRANSFER_DARKEST, RECT{-3, -2, 5, 4}, all, 10, 90,
                  RECT{3, 2, 8, 6}, 10},
             Case{"wholly outside", TRANSFER_DARKEST, all, RECT{8, 0, 16, 6}, 10, 90, RECT{0, 0, 0, 0}, 10},
         }) {
        SCOPED_TRACE(c.what);
        OffscreenWorld* s = make(all, 8, make_fixnum(GRAYS));
        OffscreenWorld* d = make(all, 8, make_fixnum(GRAYS));
        fill_bytes(s, c.s);
        fill_bytes(d, c.d);
        blend_bits(s, d, c.source, c.destination, c.mode);
        std::string wrong;
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                uint8_t expected = PtInRect(&c.changed, POINT{x, y}) ? c.result : c.d;
                if (byte_at(d, x, y) != expected) wrong += std::to_string(x) + "," + std::to_string(y) + " ";
            }
        }
        EXPECT_EQ(wrong, "");
    }
    // With an image of another kind the blend is a plain copy.
    OffscreenWorld* s = make(all, 8, make_fixnum(GRAYS));
    OffscreenWorld* display = make(all, 0);
    fill_bytes(s, 0);
    blend_bits(s, display, all, all, TRANSFER_DARKEN_BY);
    EXPECT_EQ(dc_pixel(display->own_dc, 3, 3), BLACK);
    // And so it is between DCs.
    fill_bytes(s, 255);
    CopyBits(s->own_dc, nullptr, display->own_dc, all, all, TRANSFER_DARKEST);
    EXPECT_EQ(dc_pixel(display->own_dc, 3, 3), WHITE);
}

TEST_F(Offscreens, PictureOffscreensTakeTheFrameSizeAndAMask) {
    OffscreenWorld* o = picture_to_offscreen(128);
    made.push_back(o);
    EXPECT_EQ(o->bounds.right, 100);
    EXPECT_EQ(o->bounds.bottom, 50);
    ASSERT_NE(o->mask, nullptr);
    EXPECT_EQ(dc_pixel(o->mask->own_dc, 50, 25), BLACK);
    expect_error(60, nil, [] { picture_to_offscreen(300); });
    expect_error(2, make_fixnum(129), [] { picture_to_offscreen(129); });
}

TEST_F(Offscreens, CapturedBitmapsArePackedDibsOfTheirOwnDepth) {
    OffscreenWorld* o = make(RECT{0, 0, 10, 4}, 8, make_fixnum(EIGHT_COLOURS));
    byte_at(o, 2, 0) = 1;  // red, in the top row
    HGLOBAL dib = capture_dib(o->bitmap);
    ASSERT_NE(dib, nullptr);
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(h->biBitCount, 8);
    EXPECT_EQ(h->biHeight, 5);
    EXPECT_EQ(dib_color_count(h), 256u);
    // Bottom-up: the top row is the last.
    const uint8_t* top_row = dib_bits_pointer(h) + 4 * 12;
    EXPECT_EQ(top_row[2], 1);
    EXPECT_EQ(top_row[3], 4);  // white
    GlobalUnlock(dib);
    GlobalFree(dib);
    EXPECT_EQ(capture_dib(nullptr), nullptr);
    BITMAPINFOHEADER rounded = init_bitmap_info_header(5, 3, 32);
    EXPECT_EQ(rounded.biBitCount, 24);
    EXPECT_EQ(rounded.biSizeImage, 48u);
}
