// Polygons: their hit tests, the row crossings the text wraps inside, the
// regions made of them, and the two members that draw them.
#include "graphics/polygons.h"

#include <cmath>
#include <new>
#include <vector>

#include "core/errors.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/patterns.h"

namespace tolvar {

namespace {

// Every point, for the GDI calls that take an array.
std::vector<POINT> polygon_points(Value polygon) {
    std::vector<POINT> points;
    bool short_of_memory = false;
    try {
        PolygonWalk walk(polygon);
        POINT p;
        while (walk.next(p)) points.push_back(p);
    } catch (const std::bad_alloc&) {
        short_of_memory = true;
    }
    if (short_of_memory) raise_error(ERR_MEMORY, nil);
    return points;
}

}  // namespace

bool PolygonWalk::next(POINT& p) {
    if (!is_pair(rest_)) return false;
    if (++count_ > MAX_POLYGON_POINTS) raise_error(ERR_TYPE, polygon_);
    POINT q = point_from_value(car(rest_));
    p = POINT{static_cast<int16_t>(q.x), static_cast<int16_t>(q.y)};
    rest_ = cdr(rest_);
    return true;
}

bool point_in_polygon(int16_t x, int16_t y, Value polygon) {
    // The last point (whose edge into the first closes the outline) and
    // the row of the one before it.
    POINT last{0, 0}, before_last{0, 0}, c;
    PolygonWalk first_pass(polygon);
    while (first_pass.next(c)) {
        before_last = last;
        last = c;
    }
    if (first_pass.count() == 0) return false;
    if (first_pass.count() == 1) before_last = last;

    // Products of two 16-bit differences need more than 32 bits.
    const int64_t px = x, py = y;
    int64_t xp = last.x, yp = last.y, q = before_last.y;
    bool inside = false;
    PolygonWalk walk(polygon);
    while (walk.next(c)) {
        const int64_t xc = c.x, yc = c.y;
        // A vertex on the row where the outline turns back counts twice
        // or not at all; one it passes through counts once.
        bool turning = (yp >= q && yp >= yc) || (yp <= q && yp <= yc);
        bool through = py != yp || !turning;
        bool meets = (yc < py || (yp <= py && through)) && (py < yc || (py <= yp && through));
        if (meets && (px <= xp || px < xc)) {
            if ((px < xp && px <= xc) || yp == yc || (yp < yc && (px - xp) * (yc - yp) <= (py - yp) * (xc - xp)) ||
                (yc < yp && (px - xc) * (yp - yc) <= (py - yc) * (xp - xc))) {
                inside = !inside;
            }
        }
        if (yp != yc) q = yp;
        xp = xc;
        yp = yc;
    }
    return inside;
}

bool point_on_polygon(int16_t x, int16_t y, Value polygon, bool closed, int16_t tolerance) {
    PolygonWalk walk(polygon);
    POINT first, previous, c;
    if (!walk.next(first)) return false;
    const POINT p{x, y};
    previous = first;
    while (walk.next(c)) {
        if (point_near_segment(p, previous, c, tolerance)) return true;
        previous = c;
    }
    return closed && point_near_segment(p, previous, first, tolerance);
}

// Where the point lies against the ellipse inscribed in the rect: below 1
// inside, 1 on it, above 1 outside; an empty rect has no inside.
static double oval_measure(int16_t x, int16_t y, const RECT& r) {
    if (EmptyRect(r)) return HUGE_VAL;
    POINT centre = rect_center_point(r);
    double dx = 2.0 * (x - centre.x) / (r.right - r.left);
    double dy = 2.0 * (y - centre.y) / (r.bottom - r.top);
    return dx * dx + dy * dy;
}

bool point_in_oval(int16_t x, int16_t y, const RECT& r) { return oval_measure(x, y, r) <= 1; }

bool point_on_oval(int16_t x, int16_t y, const RECT& r, int16_t tolerance) {
    const int32_t t = tolerance;
    RECT outer{r.left - t, r.top - t, r.right + t, r.bottom + t};
    RECT inner{r.left + t, r.top + t, r.right - t, r.bottom - t};
    return oval_measure(x, y, outer) <= 1 && oval_measure(x, y, inner) >= 1;
}

// The x at which each edge crosses the row, to the visitor.
template <typename F>
static void for_each_row_crossing(Value polygon, int16_t y, F visit) {
    POINT last{0, 0}, c;
    PolygonWalk first_pass(polygon);
    while (first_pass.next(c)) last = c;
    POINT p = last;
    PolygonWalk walk(polygon);
    while (walk.next(c)) {
        const POINT& low = p.y < c.y ? p : c;
        const POINT& high = p.y < c.y ? c : p;
        if (low.y <= y && y < high.y) {
            int64_t dx = int64_t(high.x) - low.x;
            visit(static_cast<int32_t>(low.x + dx * (y - low.y) / (high.y - low.y)));
        }
        p = c;
    }
}

int32_t polygon_left_at_row(Value polygon, int16_t y) {
    if (polygon == nil) return 0;
    int32_t left = 32000;
    for_each_row_crossing(polygon, y, [&](int32_t x) {
        if (x < left) left = x;
    });
    return left;
}

int32_t polygon_right_at_row(Value polygon, int16_t y) {
    int32_t right = 0;
    for_each_row_crossing(polygon, y, [&](int32_t x) {
        if (x > right) right = x;
    });
    return right;
}

HRGN polygon_to_region(Value polygon) {
    std::vector<POINT> points = polygon_points(polygon);
    if (points.size() < 3) return CreateRectRgn(0, 0, 0, 0);
    return CreatePolygonRgn(points.data(), static_cast<int>(points.size()), ALTERNATE);
}

void GraphicObject::FramePoly(Value polygon) {
    PolygonWalk walk(polygon);
    POINT first, c;
    if (!walk.next(first)) return;
    MoveTo(static_cast<int16_t>(first.x), static_cast<int16_t>(first.y));
    while (walk.next(c)) LineTo(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
    if (close_flag) LineTo(static_cast<int16_t>(first.x), static_cast<int16_t>(first.y));
}

void GraphicObject::PaintPoly(Value polygon) {
    if (polygon == nil) return;
    std::vector<POINT> points = polygon_points(polygon);
    HDC dc = current_port.dc;
    if (!dc || points.empty()) return;
    HGDIOBJ previous_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(dc, WINDING);
    HGDIOBJ previous_brush = SelectObject(dc, paint_brush());
    Polygon(dc, points.data(), static_cast<int>(points.size()));
    SelectObject(dc, previous_brush);
    SelectObject(dc, previous_pen);
}

}  // namespace tolvar
