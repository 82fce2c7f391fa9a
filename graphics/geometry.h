// Points and rectangles: the language's point value (v . h) and rect value
// (left top right bottom), their native forms POINT and RECT, and the
// QuickDraw operations on them.
//
// The conversions check no types: an element is read as its payload. A
// value too short for what is read (nil, a shorter list, a non-pair) reads
// as 0 where it falls short; nothing is read through a value that is no
// pair.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"

namespace tolvar {

// A coordinate argument: the low 16 bits of the word, sign-extended (the
// integer cut to 16 bits; 0 for nil).
inline int16_t short_coordinate(Value v) { return static_cast<int16_t>(v & 0xFFFF); }

// x = the cdr's signed 24-bit payload, y = the car's.
POINT point_from_value(Value point);
// A new pair (v . h) of two integers, each cut to 24 bits.
Value make_point_value(int32_t h, int32_t v);
inline Value point_to_value(POINT p) { return make_point_value(p.x, p.y); }
inline POINT pack_point(int32_t h, int32_t v) { return POINT{h, v}; }

// Each element's low 16 bits, sign-extended (40000 reads as -25536).
RECT rect_from_value(Value rect);
// A new list of the four coordinates, each cut to 16 bits.
Value rect_to_value(int32_t left, int32_t top, int32_t right, int32_t bottom);
inline Value rect_to_value(const RECT& r) { return rect_to_value(r.left, r.top, r.right, r.bottom); }

// The selector keywords of rect_select, interned by the rectangles module.
extern Value kw_left, kw_top, kw_right, kw_bottom, kw_position, kw_size, kw_width, kw_height, kw_center,
    kw_center_x, kw_center_y;

// One part of a rect by keyword (integers for :left :top :right :bottom
// :width :height :center-x :center-y, points for :position :size
// :center), the whole rect value for any other value.
Value rect_select(const RECT& r, Value keyword);

// QuickDraw's point operations.
inline POINT AddPt(POINT a, POINT b) { return POINT{a.x + b.x, a.y + b.y}; }
inline POINT SubPt(POINT a, POINT b) { return POINT{a.x - b.x, a.y - b.y}; }
inline bool EqualPt(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
inline POINT add_to_point(POINT p, int16_t dh, int16_t dv) { return POINT{p.x + dh, p.y + dv}; }

// Rectangles. A RECT is empty when right <= left or bottom <= top.
inline bool EmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool PtInRect(POINT p, const RECT& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
RECT Pt2Rect(POINT a, POINT b);
inline RECT rect_from_size(int32_t width, int32_t height) { return RECT{0, 0, width, height}; }
// From a corner and a signed size: the normalised rect.
RECT rect_from_point_and_delta(int32_t x, int32_t y, int32_t w, int32_t h);
inline int32_t width_of_rect(const RECT& r) { return r.right - r.left; }
inline int32_t height_of_rect(const RECT& r) { return r.bottom - r.top; }
POINT rect_size_point(const RECT& r);
inline POINT rect_center_point(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// Strict: rects that share only an edge do not overlap.
inline bool rects_overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// a lies inside b, edges included.
inline bool rect_in_rect(const RECT& a, const RECT& b) {
    return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
}
RECT inflate_rect(RECT r, int16_t dh, int16_t dv);
RECT offset_rect(RECT r, int16_t dh, int16_t dv);
// An empty operand of the union is ignored; rects that do not meet
// intersect to (0, 0, 0, 0).
RECT union_rect(const RECT& a, const RECT& b);
RECT intersect_rect(const RECT& a, const RECT& b);
inline RECT union_rect_nonempty(const RECT& a, const RECT& b) {
    if (EmptyRect(a)) return b;
    if (EmptyRect(b)) return a;
    return union_rect(a, b);
}
// Each coordinate pinned into the rect, its edges included.
POINT pin_point_in_rect(POINT p, const RECT& r);

// The distance of the point from the infinite line through a and b,
// rounded, cut to 16 bits and made positive; 0 for a segment of length 0.
int32_t point_segment_distance(POINT a, POINT b, POINT p);
// The point lies within the tolerance of the segment: inside the segment's
// bounding box widened by the tolerance and no farther than it from the
// line.
bool point_near_segment(POINT p, POINT a, POINT b, int16_t tolerance);

}  // namespace tolvar
