// The point primitives: making, reading and moving points, distances, and
// points against segments and regions.
#include <windows.h>

#include <cmath>

#include "core/errors.h"
#include "core/memory.h"
#include "core/registration.h"
#include "graphics/geometry.h"
#include "graphics/regions.h"
#include "library/lists.h"
#include "core/reals.h"

namespace tolvar {

// A point is a pair with y in the car and x in the cdr: x 3 and y 4 give (4 . 3).
static Value p_make_point(Value x, Value y) { return cons(y, x); }

// The copy is a fresh pair, so setting a coordinate in it leaves the original alone.
static Value p_copy_point(Value point) { return cons(car_safe(point), cdr_safe(point)); }

// Reads x when the second argument is nil, otherwise stores it first. The pair is changed in
// place, so every holder of the same point sees the new value, and the value stored is not checked
// to be a number.
static Value p_point_x(Value point, Value x) {
    if (x != nil) {
        if (!is_pair(point)) raise_error(ERR_TYPE, point);
        set_cdr_raw(point, x);
    }
    return cdr_safe(point);
}

static Value p_point_y(Value point, Value y) {
    if (y != nil) {
        if (!is_pair(point)) raise_error(ERR_TYPE, point);
        set_car_raw(point, y);
    }
    return car_safe(point);
}

static Value p_add_point(Value a, Value b) { return point_to_value(AddPt(point_from_value(a), point_from_value(b))); }

static Value p_subtract_point(Value a, Value b) {
    return point_to_value(SubPt(point_from_value(a), point_from_value(b)));
}

static Value p_offset_point(Value point, Value dh, Value dv) {
    return point_to_value(add_to_point(point_from_value(point), short_coordinate(dh), short_coordinate(dv)));
}

// (distance-point a b integer?) or (distance-point x y b integer?).
static Value p_distance_point(Value first, Value second, Value third, Value fourth) {
    POINT a, b;
    Value integer;
    // A point is a pair, so a fixnum in first place can only mean the form with separate x and y;
    // the other arguments then shift by one.
    if (is_fixnum(first)) {
        a = POINT{short_coordinate(first), short_coordinate(second)};
        b = point_from_value(third);
        integer = fourth;
    } else {
        a = point_from_value(first);
        b = point_from_value(second);
        integer = third;
    }
    // Converting before subtracting keeps far-apart coordinates from overflowing 32 bits.
    double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    double d = std::sqrt(dx * dx + dy * dy);
    // Adding a half before the floor rounds to nearest: (0, 0) to (2, 2) is 2.83 and gives 3,
    // while nil for the flag gives the real number.
    return integer != nil ? double_to_integer(std::floor(d + 0.5)) : make_float(d);
}

// (distance-line-point a b point) or (distance-line-point a b x y).
static Value p_distance_line_point(Value a, Value b, Value third, Value fourth) {
    // A fourth argument other than nil selects the form with separate coordinates; otherwise the
    // third is read as a point.
    POINT p = fourth != nil ? POINT{short_coordinate(third), short_coordinate(fourth)} : point_from_value(third);
    return make_fixnum(point_segment_distance(point_from_value(a), point_from_value(b), p));
}

static Value p_in_edge(Value point, Value a, Value b, Value tolerance) {
    return truth(point_near_segment(point_from_value(point), point_from_value(a), point_from_value(b), short_coordinate(tolerance)));
}

static Value p_ptinrgn(Value point, Value region) {
    POINT p = point_from_value(point);
    return truth(PtInRegion(region_from_value(region), p.x, p.y));
}

// The digit in each registrar's name matches the function's parameter count, so a changed
// signature needs a matching registrar.
void points_module_init() {
    register_subr2("make-point", p_make_point);
    register_subr1("copy-point", p_copy_point);
    register_subr2("point-x", p_point_x);
    register_subr2("point-y", p_point_y);
    register_subr2("add-point", p_add_point);
    register_subr2("subtract-point", p_subtract_point);
    register_subr3("offset-point", p_offset_point);
    register_subr4("distance-point", p_distance_point);
    register_subr4("distance-line-point", p_distance_line_point);
    register_subr4("in-edge?", p_in_edge);
    register_subr2("ptinrgn", p_ptinrgn);
}

}  // namespace tolvar
