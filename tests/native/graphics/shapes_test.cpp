// Lines and shapes drawn through the port into a DIB section, read back
// and compared with pixels computed without GDI (exact for rects and thin
// lines; curves are probed well inside and outside).
#include <functional>

#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/patterns.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint32_t RED = 0xFF0000;
constexpr uint32_t BLUE = 0x0000FF;
constexpr RGBColor red{0xFFFF, 0, 0};
constexpr RGBColor blue{0, 0, 0xFFFF};

class Shapes : public ZonesTest {
protected:
    void SetUp() override {
        ZonesTest::SetUp();
        make_global_patterns();
    }
    void TearDown() override {
        dispose_global_patterns();
        ZonesTest::TearDown();
    }

    // Draws on a fresh 40 x 40 white surface with a fresh object.
    void draw(const std::function<void(GraphicObject&)>& f) {
        surface.fill(WHITE);
        GraphicObject object;
        PortOnDc port(&object, surface.dc());
        f(object);
    }
    POINT position() {
        POINT p{};
        GetCurrentPositionEx(current_port.dc, &p);
        return p;
    }

    DibSurface surface{40, 40};
};

struct Probe {
    int x, y;
    uint32_t colour;
};

void expect_probes(const DibSurface& s, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) EXPECT_EQ(s.pixel(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
}

}  // namespace

TEST_F(Shapes, ThinLinesDrawBothEnds) {
    draw([](GraphicObject& o) {
        o.MoveTo(2, 3);
        o.LineTo(30, 3);
        o.LineTo(30, 20);
        o.MoveTo(1, 10);
        o.LineTo(11, 20);
        o.Move(5, -10);  // from the current position (11, 20)
        o.Line(-6, 0);
    });
    ReferenceImage expected(40, 40);
    expected.line(2, 3, 30, 3, BLACK);
    expected.line(30, 3, 30, 20, BLACK);
    expected.line(1, 10, 11, 20, BLACK);
    expected.line(16, 10, 10, 10, BLACK);
    expected.set(10, 10, WHITE);  // Line leaves its end out, as GDI does
    EXPECT_EQ(image_difference(surface, expected), "");
}

// A pen asked again of the DC is made again only when the DC holds
// another: one selected there meanwhile by other drawing is replaced.
TEST_F(Shapes, TheForegroundColourDrawsWhateverPenTheDcWasLeftWith) {
    draw([](GraphicObject& o) {
        o.RGBForeColor(red);
        o.MoveTo(2, 2);
        o.LineTo(30, 2);
        o.RGBForeColor(red);
        o.MoveTo(2, 4);
        o.LineTo(30, 4);
        HPEN other = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
        HGDIOBJ mine = SelectObject(current_port.dc, other);
        o.RGBForeColor(red);
        o.MoveTo(2, 6);
        o.LineTo(30, 6);
        SelectObject(current_port.dc, mine);
        DeleteObject(other);
    });
    ReferenceImage expected(40, 40);
    for (int y : {2, 4, 6}) expected.line(2, y, 30, y, RED);
    EXPECT_EQ(image_difference(surface, expected), "");
}

TEST_F(Shapes, WidePenHangsBelowAndRight) {
    draw([](GraphicObject& o) {
        o.PenSize(3);
        o.MoveTo(5, 10);
        o.LineTo(30, 10);
    });
    // Centred one pixel right and below: rows 10 to 12.
    expect_probes(surface, {{15, 9, WHITE}, {15, 10, BLACK}, {15, 11, BLACK}, {15, 12, BLACK}, {15, 13, WHITE}});
}

TEST_F(Shapes, PenSizeMovesByHalfTheChange) {
    struct Case {
        int16_t from, to;
        LONG moved;
    } cases[] = {{1, 4, 2}, {4, 1, -2}, {2, 3, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        draw([&](GraphicObject& o) {
            o.PenSize(c.from);
            MoveToEx(current_port.dc, 10, 10, nullptr);
            o.PenSize(c.to);
            EXPECT_EQ(position().x, 10 + c.moved) << c.from << " to " << c.to;
            EXPECT_EQ(position().y, 10 + c.moved) << c.from << " to " << c.to;
            EXPECT_EQ(o.pen.lopnWidth.x, c.to);
        });
    }
}

TEST_F(Shapes, FrameRect) {
    draw([](GraphicObject& o) {
        o.FrameRect(RECT{2, 2, 20, 12});
        o.PenSize(5);
        // Two pixels high or less: a one-pixel frame whatever the pen.
        o.FrameRect(RECT{2, 20, 30, 22});
    });
    ReferenceImage expected(40, 40);
    expected.fill_rect(2, 2, 20, 12, BLACK);
    expected.fill_rect(3, 3, 19, 11, WHITE);
    expected.fill_rect(2, 20, 30, 22, BLACK);
    EXPECT_EQ(image_difference(surface, expected), "");
}

TEST_F(Shapes, PaintEraseAndFillRects) {
    draw([](GraphicObject& o) {
        o.RGBForeColor(red);
        o.RGBBackColor(blue);
        o.PaintRect(RECT{0, 0, 10, 10});  // no pattern: the foreground
        o.pattern = white_pattern;        // the white pattern: the background
        o.PaintRect(RECT{10, 0, 20, 10});
        o.pattern = nullptr;
        o.EraseRect(RECT{20, 0, 30, 10});
        fill_rect_with_color(RECT{30, 0, 40, 10}, RGBColor{0x1200, 0x3400, 0x5600});
        o.FillRect(RECT{0, 20, 8, 28}, 17);
    });
    ReferenceImage expected(40, 40);
    expected.fill_rect(0, 0, 10, 10, RED);
    expected.fill_rect(10, 0, 30, 10, BLUE);
    expected.fill_rect(30, 0, 40, 10, 0x123456);
    // Light gray on the pattern's bits, the background between.
    for (int y = 20; y < 28; ++y) {
        for (int x = 0; x < 8; ++x) expected.set(x, y, (x + y) % 2 == 0 ? 0xC0C0C0 : BLUE);
    }
    EXPECT_EQ(image_difference(surface, expected), "");
}

TEST_F(Shapes, EraseWithoutBackgroundBrushUsesWhite) {
    surface.fill(BLACK);
    GraphicObject object;
    PortOnDc port(&object, surface.dc());
    object.EraseRect(RECT{0, 0, 5, 5});
    expect_probes(surface, {{0, 0, WHITE}, {4, 4, WHITE}, {5, 5, BLACK}});
}

TEST_F(Shapes, Inversions) {
    draw([](GraphicObject& o) {
        o.RGBForeColor(red);
        o.PaintRect(RECT{0, 0, 40, 20});
        o.InvertRect(RECT{5, 5, 15, 25});
    });
    ReferenceImage expected(40, 40);
    expected.fill_rect(0, 0, 40, 20, RED);
    expected.fill_rect(5, 5, 15, 20, 0x00FFFF);
    expected.fill_rect(5, 20, 15, 25, BLACK);
    EXPECT_EQ(image_difference(surface, expected), "");

    std::vector<uint32_t> before = surface.pixels();
    GraphicObject o;
    PortOnDc port(&o, surface.dc());
    o.InvertOval(RECT{4, 4, 36, 36});
    expect_probes(surface, {{20, 10, RED ^ 0xFFFFFF}, {20, 30, BLACK}, {1, 1, RED}, {38, 38, WHITE}});
    o.InvertOval(RECT{4, 4, 36, 36});
    EXPECT_EQ(surface.pixels(), before);
}

TEST_F(Shapes, OvalsAndRoundRects) {
    draw([](GraphicObject& o) {
        o.FrameOval(RECT{0, 0, 20, 20});
        o.RGBForeColor(red);
        o.PaintOval(RECT{20, 0, 40, 20});
        o.PaintRoundRect(RECT{0, 20, 20, 40}, 8, 8);
        o.FrameRoundRect(RECT{20, 20, 40, 40}, 8, 8);
    });
    expect_probes(surface, {
        {10, 0, BLACK}, {0, 10, BLACK}, {10, 10, WHITE}, {1, 1, WHITE},   // framed: outline only
        {30, 10, RED}, {21, 1, WHITE},                                  // painted oval
        {10, 30, RED}, {0, 30, RED}, {0, 20, WHITE},                    // painted corners are round
        {30, 20, RED}, {30, 30, WHITE}, {20, 20, WHITE},                // the frame in the pen colour
    });
    surface.fill(BLACK);
    GraphicObject o;
    PortOnDc port(&o, surface.dc());
    o.RGBBackColor(blue);
    o.EraseOval(RECT{0, 0, 20, 20});
    expect_probes(surface, {{10, 10, BLUE}, {1, 1, BLACK}});
}

TEST_F(Shapes, ArcsRunClockwiseFromTwelve) {
    auto arc_pixels = [&](int16_t start, int16_t arc, bool paint) {
        draw([&](GraphicObject& o) {
            if (paint) o.PaintArc(RECT{0, 0, 40, 40}, start, arc);
            else o.FrameArc(RECT{0, 0, 40, 40}, start, arc);
        });
        return surface.pixels();
    };
    std::vector<uint32_t> blank(40 * 40, WHITE);
    EXPECT_EQ(arc_pixels(0, 0, false), blank);
    EXPECT_EQ(arc_pixels(0, 0, true), blank);
    std::vector<uint32_t> quarter = arc_pixels(0, 90, false);
    EXPECT_EQ(arc_pixels(90, -90, false), quarter);
    arc_pixels(0, 90, false);
    // On the circle in the upper right quarter only.
    expect_probes(surface, {{34, 6, BLACK}, {6, 6, WHITE}, {6, 34, WHITE}, {34, 34, WHITE}});
    std::vector<uint32_t> pie = arc_pixels(0, 90, true);
    EXPECT_EQ(arc_pixels(90, -90, true), pie);
    expect_probes(surface, {{28, 12, BLACK}, {12, 12, WHITE}, {12, 28, WHITE}, {28, 28, WHITE}});
    arc_pixels(180, 180, true);  // the left half
    expect_probes(surface, {{10, 12, BLACK}, {10, 28, BLACK}, {30, 12, WHITE}, {30, 28, WHITE}});
}

TEST_F(Shapes, DrawStringAdvancesThePosition) {
    LONG width = 0;
    draw([&](GraphicObject& o) {
        o.MoveTo(2, 20);
        SIZE size{};
        GetTextExtentPoint32A(current_port.dc, "12", 2, &size);
        width = size.cx;
        o.DrawString("12");
        EXPECT_EQ(position().x, 2 + width);
        EXPECT_EQ(position().y, 20);
    });
    ASSERT_GT(width, 0);
    // Something was drawn above the baseline, and the background stayed
    // (the text mode is transparent).
    bool inked = false;
    for (int y = 5; y < 20; ++y) {
        for (int x = 2; x < 2 + width; ++x) inked |= surface.pixel(x, y) == BLACK;
    }
    EXPECT_TRUE(inked);
    EXPECT_EQ(surface.pixel(2, 25), WHITE);
}
