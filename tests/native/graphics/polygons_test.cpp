// Polygons and ovals: the hit tests and row crossings against tables worked
// out by hand (and, far from the origin, against GDI's own region of the
// polygon), the limit on points, and the outline and inside drawn through
// the port into a DIB section, compared with pixels computed without GDI.
#include <initializer_list>
#include <utility>

#include "core/rooted_value.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/patterns.h"
#include "graphics/polygons.h"
#include "library/lists.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// A polygon of (h, v) pairs, as point values (v . h).
Value polygon(std::initializer_list<std::pair<int, int>> points) {
    RootedValue list(nil);
    for (auto it = std::rbegin(points); it != std::rend(points); ++it) {
        RootedValue point(cons(make_fixnum(it->second), make_fixnum(it->first)));
        list = cons(point, list);
    }
    return list;
}

// A polygon of n points along a row.
Value long_polygon(int n) {
    RootedValue list(nil);
    for (int i = 0; i < n; ++i) {
        RootedValue point(cons(make_fixnum(i % 7), make_fixnum(i % 100)));
        list = cons(point, list);
    }
    return list;
}

class Polygons : public BootedTest {};

}  // namespace

TEST_F(Polygons, TheSquaresEdgesAndCorners) {
    RootedValue square(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    struct Case {
        int16_t x, y;
        bool inside;
    } cases[] = {
        {5, 5, true},   {10, 5, true},   // the right edge is inside
        {0, 5, false},  {5, 0, false},   {5, 10, false},  // the left, top and bottom edges are not
        {0, 0, false},  {10, 0, false},  {10, 10, false}, {0, 10, false},
        {11, 5, false}, {-1, 5, false},  {5, 11, false},  {1, 9, true},
    };
    for (const Case& c : cases) EXPECT_EQ(point_in_polygon(c.x, c.y, square), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(point_in_polygon(0, 0, nil));
    RootedValue one(polygon({{3, 3}}));
    for (int16_t y = 2; y <= 4; ++y) {
        for (int16_t x = 2; x <= 4; ++x) EXPECT_FALSE(point_in_polygon(x, y, one)) << x << "," << y;
    }
}

TEST_F(Polygons, VerticesOnTheRow) {
    // A diamond's side corners are passed through, its top and bottom
    // corners turn back: the row through a side corner crosses once.
    RootedValue diamond(polygon({{10, 0}, {20, 10}, {10, 20}, {0, 10}}));
    struct Case {
        int16_t x, y;
        bool inside;
    } cases[] = {
        {10, 10, true}, {19, 10, true}, {1, 10, true}, {21, 10, false}, {-1, 10, false},
        {10, 1, true},  {10, 19, true}, {10, -1, false}, {15, 4, false}, {15, 6, true},
    };
    for (const Case& c : cases) EXPECT_EQ(point_in_polygon(c.x, c.y, diamond), c.inside) << c.x << "," << c.y;
}

TEST_F(Polygons, FarFromTheOriginTheProductsNeedMoreThan32Bits) {
    RootedValue triangle(polygon({{-32768, -32768}, {32767, -32768}, {-32768, 32767}}));
    HRGN region = polygon_to_region(triangle);
    const POINT points[] = {{-30000, -30000}, {-32000, 30000}, {20000, -25000}, {100, 100}, {30000, 30000}};
    for (POINT p : points) {
        EXPECT_EQ(point_in_polygon(int16_t(p.x), int16_t(p.y), triangle), bool(PtInRegion(region, p.x, p.y)))
            << p.x << "," << p.y;
    }
    EXPECT_TRUE(point_in_polygon(-30000, -30000, triangle));
    DeleteObject(region);

    RootedValue wedge(polygon({{-32768, -32768}, {32767, 32767}, {-32768, 32767}}));
    EXPECT_EQ(polygon_left_at_row(wedge, 30000), -32768);
    EXPECT_EQ(polygon_right_at_row(wedge, 30000), 30000);
}

TEST_F(Polygons, RowCrossings) {
    RootedValue square(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    RootedValue triangle(polygon({{0, 0}, {20, 20}, {0, 20}}));
    struct Case {
        Value polygon;
        int16_t y;
        int32_t left, right;
    } cases[] = {
        {square, 0, 0, 10},   {square, 5, 0, 10},    {square, 9, 0, 10},
        {square, 10, 32000, 0},  // the bottom row: no edge counts there
        {square, -1, 32000, 0}, {triangle, 5, 0, 5}, {triangle, 19, 0, 19},
        {nil, 5, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(polygon_left_at_row(c.polygon, c.y), c.left) << c.y;
        EXPECT_EQ(polygon_right_at_row(c.polygon, c.y), c.right) << c.y;
    }
}

TEST_F(Polygons, PointsOnTheOutline) {
    RootedValue open_corner(polygon({{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_TRUE(point_on_polygon(5, 2, open_corner, false, 2));
    EXPECT_FALSE(point_on_polygon(5, 3, open_corner, false, 2));
    EXPECT_TRUE(point_on_polygon(12, 5, open_corner, false, 2));
    // The closing edge from (10, 10) back to (0, 0) only when closed.
    EXPECT_FALSE(point_on_polygon(5, 5, open_corner, false, 2));
    EXPECT_TRUE(point_on_polygon(5, 5, open_corner, true, 2));
    EXPECT_FALSE(point_on_polygon(0, 0, nil, true, 5));
}

TEST_F(Polygons, Ovals) {
    const RECT r{0, 0, 10, 20};
    // The four points where the ellipse touches its rect, and their
    // neighbours outside.
    struct Case {
        int16_t x, y;
        bool inside;
    } cases[] = {
        {5, 0, true}, {5, 20, true}, {0, 10, true}, {10, 10, true}, {5, 10, true},
        {5, -1, false}, {11, 10, false}, {0, 0, false}, {10, 20, false}, {1, 3, false},
    };
    for (const Case& c : cases) EXPECT_EQ(point_in_oval(c.x, c.y, r), c.inside) << c.x << "," << c.y;
    // An empty rect holds no point, not even its own corner.
    for (RECT e : {RECT{5, 5, 5, 10}, RECT{5, 5, 10, 5}, RECT{10, 10, 0, 0}}) {
        EXPECT_FALSE(point_in_oval(5, 5, e));
        EXPECT_FALSE(point_in_oval(7, 7, e));
        EXPECT_FALSE(point_on_oval(5, 7, e, 0));
    }
}

TEST_F(Polygons, PointsOnTheOvalsOutline) {
    // Centre (50, 25), half-axes 50 and 25; tolerance 2.
    const RECT r{0, 0, 100, 50};
    struct Case {
        int16_t x, y;
        bool on;
    } cases[] = {
        {50, 0, true},  {50, 1, true},   {50, 3, false}, {50, -2, true}, {50, -3, false},
        {0, 25, true},  {-2, 25, true},  {3, 25, false}, {100, 25, true}, {50, 25, false},
        {0, 0, false},  {50, 52, true},  {50, 53, false},
    };
    for (const Case& c : cases) EXPECT_EQ(point_on_oval(c.x, c.y, r, 2), c.on) << c.x << "," << c.y;
    // Tolerance 0: only the outline itself.
    EXPECT_TRUE(point_on_oval(50, 0, r, 0));
    EXPECT_FALSE(point_on_oval(50, 1, r, 0));
    // Once the shrunk oval is empty every point of the grown one is on it.
    EXPECT_TRUE(point_on_oval(5, 5, RECT{0, 0, 10, 10}, 6));
}

TEST_F(Polygons, AtMost32767Points) {
    RootedValue most(long_polygon(MAX_POLYGON_POINTS));
    EXPECT_NO_THROW(point_in_polygon(5, 5, most));

    RootedValue too_many(long_polygon(MAX_POLYGON_POINTS + 1));
    expect_error(2, too_many, [&] { point_in_polygon(5, 5, too_many); });
    expect_error(2, too_many, [&] { polygon_to_region(too_many); });
    expect_error(2, too_many, [&] { polygon_left_at_row(too_many, 3); });

    // A circular list ends the same way.
    RootedValue ring(polygon({{0, 0}, {10, 0}, {10, 10}}));
    set_cdr_raw(list_nthcdr(ring, 2), ring);
    expect_error(2, ring, [&] { point_in_polygon(5, 5, ring); });
    expect_error(2, ring, [&] { point_on_polygon(50, 50, ring, true, 1); });
    expect_error(2, ring, [&] { polygon_right_at_row(ring, 3); });
    set_cdr_raw(list_nthcdr(ring, 2), nil);
}

TEST_F(Polygons, RegionsOfPolygons) {
    // Under three points: an empty region, never a null one.
    for (int n = 0; n < 3; ++n) {
        RootedValue few(n == 0 ? nil : n == 1 ? polygon({{1, 1}}) : polygon({{1, 1}, {9, 9}}));
        HRGN region = polygon_to_region(few);
        ASSERT_NE(region, nullptr);
        RECT box;
        EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
        DeleteObject(region);
    }
    // Even-odd: a square run round twice leaves nothing.
    RootedValue twice(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    HRGN region = polygon_to_region(twice);
    EXPECT_FALSE(PtInRegion(region, 5, 5));
    DeleteObject(region);
}

namespace {

class PolygonDrawing : public Polygons {
protected:
    void SetUp() override {
        Polygons::SetUp();
        make_global_patterns();
    }
    void TearDown() override {
        dispose_global_patterns();
        Polygons::TearDown();
    }
    DibSurface surface{40, 40};
};

}  // namespace

TEST_F(PolygonDrawing, FramePolyClosesOnlyWithTheCloseFlag) {
    for (uint8_t closed : {1, 0}) {
        surface.fill(WHITE);
        RootedValue triangle(polygon({{5, 5}, {25, 5}, {5, 25}}));
        GraphicObject object;
        object.close_flag = closed;
        {
            PortOnDc port(&object, surface.dc());
            object.FramePoly(triangle);
            object.FramePoly(nil);
        }
        ReferenceImage expected(40, 40);
        expected.line(5, 5, 25, 5, BLACK);
        expected.line(25, 5, 5, 25, BLACK);
        if (closed) expected.line(5, 25, 5, 5, BLACK);
        EXPECT_EQ(image_difference(surface, expected), "") << "close flag " << int(closed);
    }
}

TEST_F(PolygonDrawing, PaintPolyFillsByWindingInThePattern) {
    RootedValue l_shape(polygon({{2, 2}, {20, 2}, {20, 10}, {10, 10}, {10, 20}, {2, 20}}));
    RootedValue twice(polygon({{24, 24}, {34, 24}, {34, 34}, {24, 34}, {24, 24}, {34, 24}, {34, 34}, {24, 34}}));
    GraphicObject object;
    {
        PortOnDc port(&object, surface.dc());
        object.RGBForeColor(RGBColor{0xFFFF, 0, 0});
        object.PaintPoly(l_shape);
        object.PaintPoly(twice);
        object.PaintPoly(nil);
        EXPECT_EQ(GetPolyFillMode(current_port.dc), WINDING);
    }
    // The pixels whose centres lie inside; the square run round twice is
    // filled, its winding number being 2.
    ReferenceImage expected(40, 40);
    expected.fill_rect(2, 2, 20, 10, 0xFF0000);
    expected.fill_rect(2, 10, 10, 20, 0xFF0000);
    expected.fill_rect(24, 24, 34, 34, 0xFF0000);
    EXPECT_EQ(image_difference(surface, expected), "");
}
