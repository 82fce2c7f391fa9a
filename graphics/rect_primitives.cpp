// The rectangle primitives: growing, moving and measuring rects, points
// against rects, unions and overlaps; and the selector keywords.
#include <windows.h>

#include "core/registration.h"
#include "core/symbols.h"
#include "graphics/geometry.h"
#include "graphics/regions.h"

namespace tolvar {

static Value p_inflate_rect(Value rect, Value dh, Value dv) {
    return rect_to_value(inflate_rect(rect_from_value(rect), short_coordinate(dh), short_coordinate(dv)));
}

// (offset-rect rect dh dv) or (offset-rect rect point).
static Value p_offset_rect(Value rect, Value dh, Value dv) {
    RECT r = rect_from_value(rect);
    if (dv == nil) {
        POINT p = point_from_value(dh);
        return rect_to_value(offset_rect(r, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)));
    }
    return rect_to_value(offset_rect(r, short_coordinate(dh), short_coordinate(dv)));
}

static Value p_rect_position(Value rect) { return rect_select(rect_from_value(rect), kw_position); }
static Value p_rect_size(Value rect) { return point_to_value(rect_size_point(rect_from_value(rect))); }
static Value p_rect_width(Value rect) { return rect_select(rect_from_value(rect), kw_width); }
static Value p_rect_height(Value rect) { return rect_select(rect_from_value(rect), kw_height); }
static Value p_rect_center(Value rect) { return rect_select(rect_from_value(rect), kw_center); }

// (point-in-rect? point rect) or (point-in-rect? x y rect).
static Value p_point_in_rect(Value first, Value second, Value third) {
    if (is_fixnum(first)) {
        return truth(PtInRect(POINT{short_coordinate(first), short_coordinate(second)}, rect_from_value(third)));
    }
    return truth(PtInRect(point_from_value(first), rect_from_value(second)));
}

static Value p_rect_region(Value region, Value rect) {
    RECT r = rect_from_value(rect);
    SetRectRgn(region_from_value(region), r.left, r.top, r.right, r.bottom);
    return no_value;
}

static Value p_point_to_rect(Value point) {
    POINT p = point_from_value(point);
    return rect_to_value(0, 0, p.x, p.y);
}

static Value p_point_and_size_to_rect(Value corner, Value size) {
    POINT c = point_from_value(corner), s = point_from_value(size);
    return rect_to_value(rect_from_point_and_delta(c.x, c.y, s.x, s.y));
}

static Value p_enclosing_rect(Value rects) {
    RECT r{0, 0, 0, 0};
    for (; is_pair(rects); rects = cdr(rects)) r = union_rect_nonempty(r, rect_from_value(car(rects)));
    return rect_to_value(r);
}

static Value p_rect_overlaps(Value a, Value b) { return truth(rects_overlap(rect_from_value(a), rect_from_value(b))); }
static Value p_empty_rect(Value rect) { return truth(EmptyRect(rect_from_value(rect))); }

static Value p_stick_in_rect(Value point, Value rect) {
    return point_to_value(pin_point_in_rect(point_from_value(point), rect_from_value(rect)));
}

void rectangles_module_init() {
    kw_left = intern_keyword(":left");
    kw_top = intern_keyword(":top");
    kw_right = intern_keyword(":right");
    kw_bottom = intern_keyword(":bottom");
    kw_position = intern_keyword(":position");
    kw_size = intern_keyword(":size");
    kw_width = intern_keyword(":width");
    kw_height = intern_keyword(":height");
    kw_center = intern_keyword(":center");
    kw_center_x = intern_keyword(":center-x");
    kw_center_y = intern_keyword(":center-y");
    register_subr3("inflate-rect", p_inflate_rect);
    register_subr3("offset-rect", p_offset_rect);
    register_subr1("rect-position", p_rect_position);
    register_subr1("rect-size", p_rect_size);
    register_subr1("rect-width", p_rect_width);
    register_subr1("rect-height", p_rect_height);
    register_subr1("rect-center", p_rect_center);
    register_subr3("point-in-rect?", p_point_in_rect);
    register_subr2("rect-region", p_rect_region);
    register_subr1("point->rect", p_point_to_rect);
    register_subr2("point-and-size->rect", p_point_and_size_to_rect);
    register_subr1("enclosing-rect", p_enclosing_rect);
    register_subr2("rect-overlaps?", p_rect_overlaps);
    register_subr1("empty-rect?", p_empty_rect);
    register_subr2("stick-in-rect", p_stick_in_rect);
}

}  // namespace tolvar
