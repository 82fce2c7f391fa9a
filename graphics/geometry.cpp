#include "graphics/geometry.h"

#include <cmath>
#include <cstdlib>

#include "core/memory.h"
#include "library/lists.h"

namespace tolvar {

Value kw_left, kw_top, kw_right, kw_bottom, kw_position, kw_size, kw_width, kw_height, kw_center, kw_center_x,
    kw_center_y;

POINT point_from_value(Value point) {
    if (!is_pair(point)) return POINT{0, 0};
    return POINT{fixnum_payload(cdr(point)), fixnum_payload(car(point))};
}

Value make_point_value(int32_t h, int32_t v) { return cons(make_fixnum(v), make_fixnum(h)); }

RECT rect_from_value(Value rect) {
    int32_t c[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && is_pair(rect); ++i, rect = cdr(rect)) c[i] = short_coordinate(car(rect));
    return RECT{c[0], c[1], c[2], c[3]};
}

Value rect_to_value(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return list_from_args(make_fixnum(static_cast<int16_t>(left)), make_fixnum(static_cast<int16_t>(top)),
                          make_fixnum(static_cast<int16_t>(right)), make_fixnum(static_cast<int16_t>(bottom)));
}

Value rect_select(const RECT& r, Value keyword) {
    if (keyword == kw_left) return long_to_value(r.left);
    if (keyword == kw_top) return long_to_value(r.top);
    if (keyword == kw_right) return long_to_value(r.right);
    if (keyword == kw_bottom) return long_to_value(r.bottom);
    if (keyword == kw_width) return long_to_value(r.right - r.left);
    if (keyword == kw_height) return long_to_value(r.bottom - r.top);
    if (keyword == kw_center_x) return long_to_value((r.left + r.right) / 2);
    if (keyword == kw_center_y) return long_to_value((r.top + r.bottom) / 2);
    if (keyword == kw_position) return make_point_value(r.left, r.top);
    if (keyword == kw_size) return make_point_value(r.right - r.left, r.bottom - r.top);
    if (keyword == kw_center) return point_to_value(rect_center_point(r));
    return rect_to_value(r);
}

RECT Pt2Rect(POINT a, POINT b) {
    return RECT{a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y};
}

RECT rect_from_point_and_delta(int32_t x, int32_t y, int32_t w, int32_t h) {
    RECT r;
    if (w < 1) r.left = x + w, r.right = x;
    else r.left = x, r.right = x + w;
    if (h < 0) r.top = y + h, r.bottom = y;
    else r.top = y, r.bottom = y + h;
    return r;
}

POINT rect_size_point(const RECT& r) {
    return POINT{static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top)};
}

RECT inflate_rect(RECT r, int16_t dh, int16_t dv) {
    InflateRect(&r, dh, dv);
    return r;
}

RECT offset_rect(RECT r, int16_t dh, int16_t dv) {
    OffsetRect(&r, dh, dv);
    return r;
}

RECT union_rect(const RECT& a, const RECT& b) {
    RECT r;
    UnionRect(&r, &a, &b);
    return r;
}

RECT intersect_rect(const RECT& a, const RECT& b) {
    RECT r;
    if (!IntersectRect(&r, &a, &b)) r = RECT{0, 0, 0, 0};
    return r;
}

POINT pin_point_in_rect(POINT p, const RECT& r) {
    if (p.x < r.left) p.x = r.left;
    else if (p.x > r.right) p.x = r.right;
    if (p.y < r.top) p.y = r.top;
    else if (p.y > r.bottom) p.y = r.bottom;
    return p;
}

// The products are taken in 64 bits: 16-bit coordinates multiplied by
// 17-bit differences overflow 32.
int32_t point_segment_distance(POINT a, POINT b, POINT p) {
    int64_t dx = int64_t(a.y) - b.y;
    int64_t dy = int64_t(b.x) - a.x;
    if (dx == 0 && dy == 0) return 0;
    int64_t cross = int64_t(a.x) * b.y - int64_t(a.y) * b.x;
    double d = double(p.x * dx + p.y * dy + cross) / std::sqrt(double(dx * dx + dy * dy));
    int16_t rounded = static_cast<int16_t>(static_cast<int64_t>(std::floor(d + 0.5)));
    return std::abs(int32_t(rounded));
}

bool point_near_segment(POINT p, POINT a, POINT b, int16_t tolerance) {
    int32_t t = tolerance;
    if (p.x < (a.x < b.x ? a.x : b.x) - t || p.x > (a.x < b.x ? b.x : a.x) + t) return false;
    if (p.y < (a.y < b.y ? a.y : b.y) - t || p.y > (a.y < b.y ? b.y : a.y) + t) return false;
    return static_cast<int16_t>(point_segment_distance(a, b, p)) <= t;
}

}  // namespace tolvar
