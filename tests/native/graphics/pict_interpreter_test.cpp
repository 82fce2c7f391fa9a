// Pictures played onto a DIB section through the port: PICT data of both
// versions made by the test's own builder, and packed DIBs. Expected
// pixels come from the rects computed here or from the same shapes drawn
// straight with GDI on a second surface.
#include <cstring>
#include <functional>

#include "core/handles.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/patterns.h"
#include "graphics/pict/draw_picture.h"
#include "graphics/pict/pict_reader.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/graphics/pict_builder.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint32_t RED = 0xFF0000;
constexpr uint8_t GRAY_PATTERN[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

class Pict : public PictureTest {
protected:

    // The picture drawn into the rect through a port on the surface.
    static void draw(DibSurface& surface, const Bytes& picture, RECT destination) {
        GraphicObject object;
        PortOnDc port(&object, surface.dc());
        Handle h = handle_of(picture);
        DrawPicture(h, &destination);
        DisposeHandle(h);
    }
    // The same port, for drawing the expected image straight with GDI.
    static void draw_straight(DibSurface& surface, const std::function<void(HDC)>& f) {
        GraphicObject object;
        PortOnDc port(&object, surface.dc());
        f(surface.dc());
    }
};

Bytes paint_rect_picture(int version, QdRect frame, std::initializer_list<QdRect> rects) {
    PictBuilder p(version, frame);
    for (QdRect r : rects) p.shape(0x31, r);
    return p.finish();
}

}  // namespace

TEST_F(Pict, TheFrameMapsOntoTheDestinationAxisByAxisTruncatingTowardZero) {
    // Frame 40 x 20 at (20, 10); the rects are left of and inside it.
    const QdRect frame{10, 20, 30, 60};
    const struct {
        const char* what;
        RECT destination;
        RECT inside, left_of;  // where the two rects go
    } cases[] = {
        {"its own frame", {20, 10, 60, 30}, {24, 12, 40, 20}, {10, 12, 14, 16}},
        {"same size at (0, 0)", {0, 0, 40, 20}, {4, 2, 20, 10}, {-10, 2, -6, 6}},
        {"twice as wide", {5, 5, 85, 25}, {13, 7, 45, 15}, {-15, 7, -7, 11}},
        // 13/40 and 7/20: (24 - 20) * 13 / 40 = 1.3, (10 - 20) * 13 / 40 = -3.25 -> -3,
        // (14 - 20) * 13 / 40 = -1.95 -> -1.
        {"smaller, shifted", {10, 0, 23, 7}, {11, 0, 16, 3}, {7, 0, 9, 2}},
    };
    for (int version : {1, 2}) {
        Bytes picture = paint_rect_picture(version, frame, {{12, 24, 20, 40}, {12, 10, 16, 14}});
        for (const auto& c : cases) {
            DibSurface surface(90, 40);
            draw(surface, picture, c.destination);
            ReferenceImage expected(90, 40);
            expected.fill_rect(c.inside.left, c.inside.top, c.inside.right, c.inside.bottom, BLACK);
            expected.fill_rect(c.left_of.left, c.left_of.top, c.left_of.right, c.left_of.bottom, BLACK);
            EXPECT_EQ(image_difference(surface, expected), "") << c.what << ", version " << version;
        }
    }
}

TEST_F(Pict, AnExtendedHeaderScalesFromItsSourceRect) {
    // A picture at 144 dots per inch: its coordinates are twice its frame's.
    PictBuilder p(QdRect{0, 0, 20, 20}, QdRect{0, 0, 40, 40});
    Bytes picture = p.shape(0x31, QdRect{10, 0, 30, 20}).finish();
    DibSurface surface(30, 30);
    draw(surface, picture, RECT{0, 0, 20, 20});
    ReferenceImage expected(30, 30);
    expected.fill_rect(0, 5, 10, 15, BLACK);
    EXPECT_EQ(image_difference(surface, expected), "");
}

TEST_F(Pict, TextEndsThePictureWhileRegionsAreSkipped) {
    for (int version : {1, 2}) {
        PictBuilder p(version, QdRect{0, 0, 20, 20});
        p.shape(0x31, QdRect{0, 0, 5, 5});
        p.op(0x81).word(14).rect(QdRect{0, 0, 20, 20}).word(0x1234).word(0x5678);  // paintRgn
        p.shape(0x31, QdRect{5, 5, 10, 10});
        p.op(0x28).point(15, 0).byte(1).byte('A');  // LongText
        p.shape(0x31, QdRect{10, 10, 15, 15});
        DibSurface surface(20, 20);
        draw(surface, p.finish(), RECT{0, 0, 20, 20});
        ReferenceImage expected(20, 20);
        expected.fill_rect(0, 0, 5, 5, BLACK);
        expected.fill_rect(5, 5, 10, 10, BLACK);
        EXPECT_EQ(image_difference(surface, expected), "") << "version " << version;
    }
}

// Each family of opcodes against the GDI calls it stands for, at twice
// the picture's size: pen width and oval size unscaled, ShortLineFrom's
// offsets scaled.
TEST_F(Pict, EveryFamilyDrawsAsTheGdiCallsItStandsFor) {
    auto pen = [](HDC dc, int style, int width, COLORREF colour) {
        LOGPEN lp{static_cast<UINT>(style), POINT{width, 0}, colour};
        return SelectObject(dc, CreatePenIndirect(&lp));
    };
    auto with_brush = [](HDC dc, HGDIOBJ brush, const std::function<void()>& f) {
        HGDIOBJ old = SelectObject(dc, brush);
        f();
        SelectObject(dc, old);
    };
    const struct {
        const char* what;
        std::function<void(PictBuilder&)> picture;
        std::function<void(HDC)> gdi;
    } cases[] = {
        {"lines",
         [](PictBuilder& p) {
             p.op(0x20).point(2, 2).point(2, 14);   // Line
             p.op(0x21).point(12, 14);              // LineFrom
             p.op(0x22).point(3, 3).byte(5).byte(-2);  // ShortLine
             p.op(0x23).byte(4).byte(6);            // ShortLineFrom
         },
         [](HDC dc) {
             MoveToEx(dc, 4, 4, nullptr), LineTo(dc, 28, 4), LineTo(dc, 28, 24);
             MoveToEx(dc, 6, 6, nullptr), LineTo(dc, 16, 2), LineTo(dc, 24, 14);
         }},
        {"rects and the same rect",
         [](PictBuilder& p) {
             p.shape(0x30, QdRect{1, 1, 9, 9}).shape(0x31, QdRect{2, 10, 6, 18});
             p.shape(0x33, QdRect{3, 12, 12, 15}).op(0x38);
             p.pattern(0x0A, GRAY_PATTERN).shape(0x34, QdRect{10, 2, 16, 9}).shape(0x32, QdRect{12, 4, 14, 6});
         },
         [&](HDC dc) {
             with_brush(dc, GetStockObject(NULL_BRUSH), [&] { Rectangle(dc, 2, 2, 18, 18); });
             RECT paint{20, 4, 36, 12}, invert{24, 6, 30, 24}, fill{4, 20, 18, 32}, erase{8, 24, 12, 28};
             FillRect(dc, &paint, black_pattern->brush);
             InvertRect(dc, &invert);
             with_brush(dc, GetStockObject(NULL_BRUSH), [&] { Rectangle(dc, 24, 6, 30, 24); });
             Pattern* gray = new_pattern(GRAY_PATTERN);
             FillRect(dc, &fill, gray->brush);
             dispose_pattern(gray);
             FillRect(dc, &erase, white_pattern->brush);
         }},
        {"rounded rects, the oval size unscaled",
         [](PictBuilder& p) {
             p.op(0x0B).point(6, 8).op(0x07).point(3, 3);
             p.shape(0x40, QdRect{1, 1, 12, 12}).shape(0x41, QdRect{2, 12, 9, 19}).op(0x4A);
         },
         [&](HDC dc) {
             HGDIOBJ old = pen(dc, PS_INSIDEFRAME, 3, 0);
             with_brush(dc, GetStockObject(NULL_BRUSH), [&] { RoundRect(dc, 2, 2, 24, 24, 8, 6); });
             with_brush(dc, black_pattern->brush, [&] { RoundRect(dc, 24, 4, 38, 18, 8, 6); });
             with_brush(dc, white_pattern->brush, [&] { RoundRect(dc, 24, 4, 38, 18, 8, 6); });
             DeleteObject(SelectObject(dc, old));
         }},
        {"ovals",
         [](PictBuilder& p) {
             p.shape(0x50, QdRect{0, 0, 10, 10}).shape(0x51, QdRect{0, 10, 10, 20}).shape(0x53, QdRect{5, 5, 15, 15});
             p.pattern(0x0A, GRAY_PATTERN).shape(0x54, QdRect{10, 0, 20, 10}).op(0x5A);
         },
         [&](HDC dc) {
             with_brush(dc, GetStockObject(NULL_BRUSH), [&] { Ellipse(dc, 0, 0, 20, 20); });
             with_brush(dc, black_pattern->brush, [&] { Ellipse(dc, 20, 0, 40, 20); });
             HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
             int rop = SetROP2(dc, R2_NOT);
             with_brush(dc, GetStockObject(BLACK_BRUSH), [&] { Ellipse(dc, 10, 10, 30, 30); });
             SetROP2(dc, rop);
             Pattern* gray = new_pattern(GRAY_PATTERN);
             with_brush(dc, gray->brush, [&] { Ellipse(dc, 0, 20, 20, 40); });
             dispose_pattern(gray);
             with_brush(dc, white_pattern->brush, [&] { Ellipse(dc, 0, 20, 20, 40); });
             SelectObject(dc, old_pen);
         }},
        {"arcs",
         [](PictBuilder& p) {
             p.shape(0x60, QdRect{0, 0, 10, 10}).word(0).word(90);
             p.shape(0x61, QdRect{0, 10, 10, 20}).word(45).word(-120);
             p.op(0x6B).word(200).word(100);
             p.shape(0x62, QdRect{10, 0, 20, 10}).word(0).word(0);  // no angle: nothing
         },
         [&](HDC dc) {
             POINT a, b;
             arc_angles_to_points(RECT{0, 0, 20, 20}, 0, 90, a, b);
             Arc(dc, 0, 0, 20, 20, a.x, a.y, b.x, b.y);
             arc_angles_to_points(RECT{20, 0, 40, 20}, 45, -120, a, b);
             with_brush(dc, black_pattern->brush, [&] { Pie(dc, 20, 0, 40, 20, a.x, a.y, b.x, b.y); });
             arc_angles_to_points(RECT{20, 0, 40, 20}, 200, 100, a, b);
             HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
             int rop = SetROP2(dc, R2_NOT);
             with_brush(dc, GetStockObject(BLACK_BRUSH), [&] { Pie(dc, 20, 0, 40, 20, a.x, a.y, b.x, b.y); });
             SetROP2(dc, rop);
             SelectObject(dc, old_pen);
         }},
        {"polygons",
         [](PictBuilder& p) {
             p.op(0x70).word(22).rect(QdRect{1, 1, 12, 12}).point(1, 1).point(12, 6).point(1, 12);
             p.op(0x71).word(22).rect(QdRect{8, 8, 19, 19}).point(8, 8).point(19, 13).point(8, 19);
         },
         [&](HDC dc) {
             MoveToEx(dc, 2, 2, nullptr), LineTo(dc, 12, 24), LineTo(dc, 24, 2);
             POINT points[] = {{16, 16}, {26, 38}, {38, 16}};
             HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
             with_brush(dc, black_pattern->brush, [&] { Polygon(dc, points, 3); });
             SelectObject(dc, old_pen);
         }},
        {"pen pattern, mode and colour",
         [](PictBuilder& p) {
             p.rgb_fore(0xFFFF, 0, 0).shape(0x30, QdRect{1, 1, 9, 9});
             p.pattern(0x09, GRAY_PATTERN).op(0x20).point(12, 1).point(12, 18);
             p.op(0x08).word(10).shape(0x31, QdRect{0, 10, 10, 20});  // patXor leaves fills as they are
         },
         [&](HDC dc) {
             HGDIOBJ old = pen(dc, PS_INSIDEFRAME, 1, RGB(255, 0, 0));
             SetTextColor(dc, RGB(255, 0, 0));
             with_brush(dc, GetStockObject(NULL_BRUSH), [&] { Rectangle(dc, 2, 2, 18, 18); });
             DeleteObject(SelectObject(dc, old));
             old = pen(dc, PS_DOT, 1, RGB(255, 0, 0));
             MoveToEx(dc, 2, 24, nullptr), LineTo(dc, 36, 24);
             DeleteObject(SelectObject(dc, old));
             Pattern* gray = new_pattern(GRAY_PATTERN);
             RECT fill{20, 0, 40, 20};
             FillRect(dc, &fill, gray->brush);
             dispose_pattern(gray);
         }},
    };
    for (const auto& c : cases) {
        for (int version : {1, 2}) {
            PictBuilder p(version, QdRect{0, 0, 20, 20});
            c.picture(p);
            DibSurface drawn(40, 40), expected(40, 40);
            draw(drawn, p.finish(), RECT{0, 0, 40, 40});
            draw_straight(expected, c.gdi);
            ASSERT_NE(image_difference(expected, ReferenceImage(40, 40)), "") << c.what;
            EXPECT_EQ(image_difference(drawn, expected), "") << c.what << ", version " << version;
        }
    }
}

TEST_F(Pict, PaintShapesStartWithTheBlackPatternWhateverTheDcHeld) {
    PictBuilder p(2, QdRect{0, 0, 20, 20});
    p.shape(0x51, QdRect{0, 0, 20, 20});
    DibSurface surface(20, 20);
    ASSERT_EQ(GetCurrentObject(surface.dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    draw(surface, p.finish(), RECT{0, 0, 20, 20});
    EXPECT_EQ(surface.pixel(10, 10), BLACK);
}

TEST_F(Pict, EraseShapesUseWhiteWhateverTheBackgroundSays) {
    PictBuilder p(2, QdRect{0, 0, 40, 40});
    p.pattern(0x02, GRAY_PATTERN).rgb_back(0xFFFF, 0, 0);
    p.shape(0x32, QdRect{0, 0, 10, 10});
    p.op(0x0B).point(4, 4).shape(0x42, QdRect{0, 20, 10, 30});
    p.shape(0x52, QdRect{20, 0, 30, 10});
    p.shape(0x62, QdRect{20, 20, 40, 40}).word(90).word(90);
    DibSurface surface(40, 40, BLACK);
    draw(surface, p.finish(), RECT{0, 0, 40, 40});
    for (POINT at : {POINT{5, 5}, POINT{25, 5}, POINT{5, 25}, POINT{33, 33}}) {
        EXPECT_EQ(surface.pixel(at.x, at.y), WHITE) << at.x << "," << at.y;
    }
    EXPECT_EQ(surface.pixel(24, 36), BLACK);  // outside the quarter of the arc
}

TEST_F(Pict, TheDcStateIsPutBackAndAClipOpcodeCutsTheCallersClip) {
    DibSurface surface(40, 20);
    GraphicObject object;
    PortOnDc port(&object, surface.dc());
    HDC dc = surface.dc();
    // The caller's clip: two rects with a gap between them.
    HRGN a = CreateRectRgn(0, 0, 10, 20), b = CreateRectRgn(30, 0, 40, 20);
    CombineRgn(a, a, b, RGN_OR);
    SelectClipRgn(dc, a);
    DeleteObject(a), DeleteObject(b);
    SetROP2(dc, R2_MERGEPEN);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    SetStretchBltMode(dc, HALFTONE);
    MoveToEx(dc, 3, 4, nullptr);
    DcState before = dc_state(dc);

    PictBuilder p(2, QdRect{0, 0, 20, 40});
    p.clip(QdRect{0, 5, 20, 35}).op(0x07).point(2, 2).op(0x08).word(8).rgb_fore(0, 0, 0xFFFF).rgb_back(0, 0xFFFF, 0);
    p.pattern(0x09, GRAY_PATTERN).shape(0x31, QdRect{0, 0, 20, 40}).op(0x20).point(0, 0).point(10, 10);
    Handle h = handle_of(p.finish());
    RECT r{0, 0, 40, 20};
    DrawPicture(h, &r);
    DisposeHandle(h);

    EXPECT_TRUE(state_put_back(before, dc_state(dc)));
    // Painted only where both clips let it: 5 to 10 and 30 to 35.
    for (int x : {2, 7, 20, 32, 37}) {
        EXPECT_EQ(surface.pixel(x, 10) != WHITE, (x > 5 && x < 10) || (x > 30 && x < 35)) << x;
    }
    SelectClipRgn(dc, nullptr);
}

TEST_F(Pict, PackedDibsDrawAtTheirSizeOrStretched) {
    // A 2 x 2 24-bit DIB, bottom-up or top-down.
    auto dib = [](int32_t height) {
        BITMAPINFOHEADER h{};
        h.biSize = 40, h.biWidth = 2, h.biHeight = height, h.biPlanes = 1, h.biBitCount = 24;
        Bytes bytes(40 + 16, 0);
        std::memcpy(bytes.data(), &h, 40);
        const uint8_t rows[2][8] = {{0, 0, 255, 255, 0, 0, 0, 0}, {0, 255, 0, 255, 255, 255, 0, 0}};  // BGR
        std::memcpy(bytes.data() + 40, rows, 16);
        return bytes;
    };
    const uint32_t first[2] = {RED, 0x0000FF}, second[2] = {0x00FF00, WHITE};  // the rows in memory order
    for (int32_t height : {2, -2}) {
        Bytes bytes = dib(height);
        Handle h = handle_of(bytes);
        RECT frame = get_picture_frame(h);
        EXPECT_EQ(frame.right, 2);
        EXPECT_EQ(frame.bottom, 2);
        DisposeHandle(h);
        const uint32_t* top = height > 0 ? second : first;
        const uint32_t* bottom = height > 0 ? first : second;
        DibSurface surface(10, 10);
        draw(surface, bytes, RECT{1, 1, 3, 3});
        ReferenceImage expected(10, 10);
        for (int x = 0; x < 2; ++x) expected.set(1 + x, 1, top[x]), expected.set(1 + x, 2, bottom[x]);
        EXPECT_EQ(image_difference(surface, expected), "") << "height " << height;
        surface.fill(WHITE);
        draw(surface, bytes, RECT{4, 2, 10, 6});  // three times as wide, twice as high
        ReferenceImage stretched(10, 10);
        for (int x = 0; x < 2; ++x) {
            stretched.fill_rect(4 + 3 * x, 2, 7 + 3 * x, 4, top[x]);
            stretched.fill_rect(4 + 3 * x, 4, 7 + 3 * x, 6, bottom[x]);
        }
        EXPECT_EQ(image_difference(surface, stretched), "") << "stretched, height " << height;
    }
    // Rows that overrun the bytes draw nothing.
    Bytes cut = dib(2);
    cut.pop_back();
    DibSurface surface(10, 10);
    draw(surface, cut, RECT{0, 0, 2, 2});
    EXPECT_EQ(image_difference(surface, ReferenceImage(10, 10)), "");
}

TEST_F(Pict, ADibTakesItsTableByBitCountUnlessOnlyBiClrUsedFits) {
    // An 8-bit DIB of one row of pixels 0 and 1, its two colours counted.
    auto dib = [](int table_entries) {
        BITMAPINFOHEADER h{};
        h.biSize = 40, h.biWidth = 2, h.biHeight = 1, h.biPlanes = 1, h.biBitCount = 8, h.biClrUsed = 2;
        Bytes bytes(40 + 4 * table_entries + 4, 0);
        std::memcpy(bytes.data(), &h, 40);
        bytes[40 + 2] = 255;      // colour 0 red
        bytes[40 + 4 + 1] = 255;  // colour 1 green
        bytes[40 + 4 * table_entries + 1] = 1;
        return bytes;
    };
    for (int entries : {256, 2}) {
        DibSurface surface(2, 1);
        draw(surface, dib(entries), RECT{0, 0, 2, 1});
        EXPECT_EQ(surface.pixel(0, 0), RED) << entries;
        EXPECT_EQ(surface.pixel(1, 0), 0x00FF00u) << entries;
    }
}

TEST_F(Pict, DrawingScaledKeepsTheFrameSizeTimesTheRatio) {
    Bytes picture = paint_rect_picture(2, QdRect{5, 5, 25, 15}, {{5, 5, 25, 15}});  // 10 x 20
    Handle h = handle_of(picture);
    DibSurface surface(40, 40);
    {
        GraphicObject object;
        PortOnDc port(&object, surface.dc());
        draw_picture_scaled(h, 3, 4, 7, 7);
        draw_picture_scaled(h, 20, 20, 1, 2);
        draw_picture_scaled(h, 30, 0, 1, 0);  // nothing
    }
    DisposeHandle(h);
    ReferenceImage expected(40, 40);
    expected.fill_rect(3, 4, 13, 24, BLACK);
    expected.fill_rect(20, 20, 25, 30, BLACK);
    EXPECT_EQ(image_difference(surface, expected), "");
}

TEST_F(Pict, FramesWithoutSizeDrawNothing) {
    for (QdRect frame : {QdRect{0, 0, 10, 0}, QdRect{0, 0, 0, 10}, QdRect{10, 10, 0, 0}}) {
        DibSurface surface(10, 10);
        draw(surface, paint_rect_picture(2, frame, {{0, 0, 10, 10}}), RECT{0, 0, 10, 10});
        EXPECT_EQ(image_difference(surface, ReferenceImage(10, 10)), "");
    }
    PictBuilder p(QdRect{0, 0, 10, 10}, QdRect{0, 0, 0, 10});  // a source rect without height
    DibSurface surface(10, 10);
    draw(surface, p.shape(0x31, QdRect{0, 0, 10, 10}).finish(), RECT{0, 0, 10, 10});
    EXPECT_EQ(image_difference(surface, ReferenceImage(10, 10)), "");
}

TEST_F(Pict, APixelMapWithoutMemoryEndsThePictureWithErrorNine) {
    PictBuilder p(2, QdRect{0, 0, 10, 10});
    p.shape(0x31, QdRect{0, 0, 5, 5});
    append_huge_bit_image(p);
    p.shape(0x31, QdRect{5, 5, 10, 10});
    DibSurface surface(10, 10);
    GraphicObject object;
    PortOnDc port(&object, surface.dc());
    DcState before = dc_state(surface.dc());
    Handle h = handle_of(p.finish());
    RECT r{0, 0, 10, 10};
    expect_error(ERR_MEMORY, nil, [&] { DrawPicture(h, &r); });
    DisposeHandle(h);
    EXPECT_TRUE(state_put_back(before, dc_state(surface.dc())));
    ReferenceImage expected(10, 10);
    expected.fill_rect(0, 0, 5, 5, BLACK);
    EXPECT_EQ(image_difference(surface, expected), "");
}

// The first damage ends the drawing as an unknown opcode does: the rect
// before it is drawn, the one after it not, and the state is put back.
TEST_F(Pict, DamageEndsTheDrawingWithWhatCameBefore) {
    auto image = [](int pixel_size, int row_bytes, int ct_entries) {
        BitImageRecord r;
        r.row_bytes = row_bytes;
        r.bounds = r.source = r.destination = QdRect{0, 0, 2, 8};
        r.pack_type = 1, r.pixel_size = pixel_size;
        r.colours.assign(ct_entries, 0x102030);
        r.rows.assign(2, Bytes(row_bytes, 0));
        return r;
    };
    const struct {
        const char* what;
        std::function<void(PictBuilder&)> damage;
        bool rest_drawn;
    } cases[] = {
        {"a region of 9 bytes", [](PictBuilder& p) { p.op(0x81).word(9).rect(QdRect{0, 0, 1, 1}); }, false},
        {"a clip of 8 bytes", [](PictBuilder& p) { p.op(0x01).word(8).rect(QdRect{0, 0, 1, 1}); }, false},
        {"a polygon of 5 bytes", [](PictBuilder& p) { p.op(0x71).word(5).rect(QdRect{0, 0, 1, 1}); }, false},
        {"a region past the end", [](PictBuilder& p) { p.op(0x80).word(0xFFFF).rect(QdRect{0, 0, 1, 1}); }, false},
        {"a comment past the end", [](PictBuilder& p) { p.op(0xA1).word(1).word(0x7FFF); }, false},
        {"reserved data past the end", [](PictBuilder& p) { p.op(0x2D).word(0xFFFF); }, false},
        {"rowBytes too small for the width", [&](PictBuilder& p) { append_bit_image(p, 0x98, image(8, 4, 2)); }, false},
        {"a pixel size with no rule", [&](PictBuilder& p) { append_bit_image(p, 0x98, image(3, 8, 2)); }, false},
        {"300 colours, those past 256 skipped", [&](PictBuilder& p) { append_bit_image(p, 0x98, image(8, 8, 300)); }, true},
    };
    for (const auto& c : cases) {
        PictBuilder p(2, QdRect{0, 0, 10, 10});
        p.shape(0x31, QdRect{5, 0, 10, 5});
        c.damage(p);
        p.shape(0x31, QdRect{5, 5, 10, 10});
        DibSurface surface(10, 10);
        GraphicObject object;
        PortOnDc port(&object, surface.dc());
        DcState before = dc_state(surface.dc());
        Bytes picture = p.finish();
        Handle h = handle_of(picture);
        RECT r{0, 0, 10, 10};
        DrawPicture(h, &r);
        DisposeHandle(h);
        EXPECT_TRUE(state_put_back(before, dc_state(surface.dc()))) << c.what;
        EXPECT_EQ(surface.pixel(2, 7), BLACK) << c.what;
        EXPECT_EQ(surface.pixel(7, 7), c.rest_drawn ? BLACK : WHITE) << c.what;
    }
}
