// The hit tests of polygons and ovals that click zones use.
#include "graphics/polygons.h"

#include "core/errors.h"
#include "graphics/geometry.h"

namespace tolvar {

namespace {

// The points one by one, each coordinate cut to 16 bits; past
// MAX_POLYGON_POINTS the walk raises error 2 with the list.
class PolygonWalk {
public:
    explicit PolygonWalk(Value polygon) : polygon_(polygon), rest_(polygon) {}
    bool next(POINT& p) {
        if (!is_pair(rest_)) return false;
        if (++count_ > MAX_POLYGON_POINTS) raise_error(ERR_TYPE, polygon_);
        POINT q = point_from_value(car(rest_));
        p = POINT{static_cast<int16_t>(q.x), static_cast<int16_t>(q.y)};
        rest_ = cdr(rest_);
        return true;
    }
    int32_t count() const { return count_; }

private:
    Value polygon_;
    Value rest_;
    int32_t count_ = 0;
};

}  // namespace

bool point_in_polygon(int16_t x, int16_t y, Value polygon) {
    POINT last{0, 0}, before_last{0, 0}, c;
    PolygonWalk first_pass(polygon);
    while (first_pass.next(c)) {
        before_last = last;
        last = c;
    }
    if (first_pass.count() == 0) return false;
    if (first_pass.count() == 1) before_last = last;
    const int64_t px = x, py = y;
    int64_t xp = last.x, yp = last.y, q = before_last.y;
    bool inside = false;
    PolygonWalk walk(polygon);
    while (walk.next(c)) {
        const int64_t xc = c.x, yc = c.y;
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

bool point_in_oval(int16_t x, int16_t y, const RECT& r) {
    if (EmptyRect(r)) return false;
    POINT centre = rect_center_point(r);
    double dx = 2.0 * (x - centre.x) / (r.right - r.left);
    double dy = 2.0 * (y - centre.y) / (r.bottom - r.top);
    return dx * dx + dy * dy <= 1;
}

bool point_on_oval(int16_t x, int16_t y, const RECT& r, int16_t tolerance) {
    const int32_t t = tolerance;
    RECT outer{r.left - t, r.top - t, r.right + t, r.bottom + t};
    RECT inner{r.left + t, r.top + t, r.right - t, r.bottom - t};
    return point_in_oval(x, y, outer) && !point_in_oval(x, y, inner);
}

}  // namespace tolvar
