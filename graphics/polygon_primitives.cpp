// The polygons module: framing and painting polygons on windows, polygons
// made into regions, and points tested against polygons and ovals.
#include "core/current_object.h"
#include "core/registration.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/modules.h"
#include "graphics/polygons.h"
#include "graphics/regions.h"
#include "graphics/window_class.h"
#include "library/classes.h"

namespace tolvar {

// Whether the last point is joined back to the first depends on the port's close_flag, not on the
// polygon.
static Value m_frame_poly(Value polygon) {
    port_of(self)->FramePoly(polygon);
    return no_value;
}

// Fills by the winding rule, whereas poly->rgn uses even-odd: the centre of a five-pointed star
// drawn in one stroke is painted but lies outside its region.
static Value m_paint_poly(Value polygon) {
    port_of(self)->PaintPoly(polygon);
    return no_value;
}

static Value p_poly_to_rgn(Value polygon) { return make_region_value(polygon_to_region(polygon)); }

// A point argument, each coordinate cut to 16 bits.
static POINT short_point(Value point) {
    // The polygon walk cuts its vertices the same way, so both sides of a test share one range;
    // 65537 becomes 1.
    POINT p = point_from_value(point);
    return POINT{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
}

static Value p_point_in_poly(Value point, Value polygon) {
    POINT p = short_point(point);
    return truth(point_in_polygon(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), polygon));
}

static Value p_point_in_oval(Value point, Value rect) {
    POINT p = short_point(point);
    return truth(point_in_oval(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), rect_from_value(rect)));
}

static Value p_point_on_poly(Value point, Value polygon, Value closed, Value tolerance) {
    POINT p = short_point(point);
    return truth(point_on_polygon(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), polygon,
                                  is_true_value(closed), short_coordinate(tolerance)));
}

// With the rect (0, 0, 10, 10) and tolerance 2, the point must lie within the ellipse of (-2, -2,
// 12, 12) and not strictly inside that of (2, 2, 8, 8); (5, 1) passes.
static Value p_point_on_oval(Value point, Value rect, Value tolerance) {
    POINT p = short_point(point);
    return truth(point_on_oval(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), rect_from_value(rect),
                               short_coordinate(tolerance)));
}

void polygons_module_init() {
    // The two drawing methods need the window class to exist already; the functions below are
    // registered either way.
    if (Value window = window_class(); window != nil) {
        register_method1(window, "frame-poly", m_frame_poly);
        register_method1(window, "paint-poly", m_paint_poly);
    }
    register_subr1("poly->rgn", p_poly_to_rgn);
    register_subr2("point-in-poly?", p_point_in_poly);
    register_subr2("point-in-oval?", p_point_in_oval);
    register_subr4("point-on-poly?", p_point_on_poly);
    register_subr3("point-on-oval?", p_point_on_oval);
}

}  // namespace tolvar
