// Polygons and ovals as shapes to test points against. A polygon is a plain
// list of point values, each coordinate taken as signed 16-bit; its outline
// runs from each point to the next, and back from the last to the first
// where the shape is closed. An oval is the ellipse inscribed in a rect.
//
// A polygon holds at most MAX_POLYGON_POINTS points: a longer list (a
// circular one too) raises error 2 with the list. Elements that are no
// points read as (0, 0); the walk ends at the first tail that is no pair.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"

namespace tolvar {

constexpr int32_t MAX_POLYGON_POINTS = 32767;

// The points of a polygon (or of any list of points, such as a path) one
// by one, each coordinate cut to 16 bits; past MAX_POLYGON_POINTS the walk
// raises error 2 with the list (a circular one too). The list is read as
// the walk goes: the caller keeps it reachable.
class PolygonWalk {
public:
    explicit PolygonWalk(Value polygon) : polygon_(polygon), rest_(polygon) {}
    bool next(POINT& p);
    int32_t count() const { return count_; }

private:
    Value polygon_;
    Value rest_;
    int32_t count_ = 0;
};

// Even-odd crossing test along the row through the point, with QuickDraw's
// rules for vertices on that row: for the square (0,0) (10,0) (10,10)
// (0,10) the right edge is inside, the left, top and bottom edges and the
// corners are not. False for nil and for a single point.
bool point_in_polygon(int16_t x, int16_t y, Value polygon);
// Within the tolerance of some edge (point_near_segment); the closing edge
// counts when closed is set.
bool point_on_polygon(int16_t x, int16_t y, Value polygon, bool closed, int16_t tolerance);

// Inside the ellipse inscribed in the rect, its edge included; an empty
// rect holds no point.
bool point_in_oval(int16_t x, int16_t y, const RECT& r);
// Within the tolerance of the oval's outline: inside the ellipse of the
// rect grown by the tolerance on every side (its edge included) and not
// strictly inside the one of the rect shrunk by it, which holds nothing
// once it is empty. With tolerance 0, the points of the outline itself.
bool point_on_oval(int16_t x, int16_t y, const RECT& r, int16_t tolerance);

// The smallest and the largest x at which an edge crosses the row y (an
// edge counts from its upper end's row, not at its lower end's; horizontal
// edges never): the span of the row that a shape's text may fill. Left
// answers 32000 and right 0 when no edge crosses; both answer 0 for nil.
int32_t polygon_left_at_row(Value polygon, int16_t y);
int32_t polygon_right_at_row(Value polygon, int16_t y);

// A new GDI region of the polygon, filled even-odd; fewer than three
// points give an empty region.
HRGN polygon_to_region(Value polygon);

}  // namespace tolvar
