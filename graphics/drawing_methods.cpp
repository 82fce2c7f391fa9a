// The drawing module: the line, text and shape methods of windows, and
// the 3-D primitives. Each draws with the graphic object of self on the
// current port and answers no value; coordinates are taken as signed
// 16-bit.
#include <cmath>
#include <cstring>

#include "core/current_object.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/memory.h"
#include "core/reals.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "graphics/colours.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/modules.h"
#include "graphics/projection_3d.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "core/value_text.h"

namespace tolvar {

// (h v), or a point when the second argument is nil.
static POINT point_arguments(Value first, Value second) {
    if (second == nil) {
        POINT p = point_from_value(first);
        return POINT{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
    }
    return POINT{short_coordinate(first), short_coordinate(second)};
}

// (left top right bottom), or a rect when the second argument is nil.
static RECT rect_arguments(Value left, Value top, Value right, Value bottom) {
    if (top == nil) return rect_from_value(left);
    return RECT{short_coordinate(left), short_coordinate(top), short_coordinate(right), short_coordinate(bottom)};
}

static GraphicObject* port() { return port_of(self); }

static Value m_move(Value a, Value b) {
    POINT p = point_arguments(a, b);
    port()->Move(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    return no_value;
}

static Value m_move_to(Value a, Value b) {
    POINT p = point_arguments(a, b);
    port()->MoveTo(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    return no_value;
}

static Value m_line(Value a, Value b) {
    POINT p = point_arguments(a, b);
    port()->Line(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    return no_value;
}

static Value m_line_to(Value a, Value b) {
    POINT p = point_arguments(a, b);
    port()->LineTo(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    return no_value;
}

static Value m_draw_string(Value v) {
    GraphicObject* object = port();
    // The text lies at the heap top until the next allocation.
    object->DrawString(value_to_text(v));
    return no_value;
}

static Value m_frame_rect(Value rect) {
    port()->FrameRect(rect_from_value(rect));
    return no_value;
}

static Value m_frame_oval(Value rect) {
    port()->FrameOval(rect_from_value(rect));
    return no_value;
}

static Value m_frame_round_rect(Value rect, Value width, Value height) {
    port()->FrameRoundRect(rect_from_value(rect), short_coordinate(width), short_coordinate(height));
    return no_value;
}

static Value m_frame_arc(Value rect, Value start, Value arc) {
    port()->FrameArc(rect_from_value(rect), short_coordinate(start), short_coordinate(arc));
    return no_value;
}

static Value m_paint_rect(Value left, Value top, Value right, Value bottom) {
    port()->PaintRect(rect_arguments(left, top, right, bottom));
    return no_value;
}

static Value m_paint_oval(Value left, Value top, Value right, Value bottom) {
    port()->PaintOval(rect_arguments(left, top, right, bottom));
    return no_value;
}

static Value m_paint_round_rect(Value rect, Value width, Value height) {
    port()->PaintRoundRect(rect_from_value(rect), short_coordinate(width), short_coordinate(height));
    return no_value;
}

static Value m_paint_arc(Value rect, Value start, Value arc) {
    port()->PaintArc(rect_from_value(rect), short_coordinate(start), short_coordinate(arc));
    return no_value;
}

static Value m_erase_rect(Value rect) {
    port()->EraseRect(rect_from_value(rect));
    return no_value;
}

static Value m_erase_oval(Value rect) {
    port()->EraseOval(rect_from_value(rect));
    return no_value;
}

static Value m_invert_rect(Value rect) {
    port()->InvertRect(rect_from_value(rect));
    return no_value;
}

static Value m_invert_rect_hilite(Value rect) {
    port()->InvertRectHilite(rect_from_value(rect));
    return no_value;
}

static Value m_invert_oval(Value rect) {
    port()->InvertOval(rect_from_value(rect));
    return no_value;
}

static Value m_fill_rect(Value rect, Value pattern_number) {
    port()->FillRect(rect_from_value(rect), short_coordinate(pattern_number));
    return no_value;
}

// (rect colour), or (left top right bottom colour) when the first argument
// is no list.
static Value m_color_rect(Value a, Value b, Value c, Value d, Value e) {
    port();
    if (is_pair(a) || a == nil) fill_rect_with_color(rect_from_value(a), value_to_rgb_color(b));
    else fill_rect_with_color(rect_arguments(a, b, c, d), value_to_rgb_color(e));
    return no_value;
}

// The transformation block: a live fixed block (new-ptr) of at least 128
// bytes, else error 2 with the value.
static uint8_t* transformation_block(Value v) {
    Ptr p = tag_of(v) == T_POINTER && pointer_kind(v) == PK_MEMORY_POINTER ? cell_data_pointer<uint8_t>(v) : nullptr;
    if (!p || !ptr_is_live(p) || GetPtrSize(p) < TRANSFORM_3D_BYTES) raise_error(ERR_TYPE, v);
    return p;
}

// The three numbers of a list (x y z); error 2 with the list when it is
// shorter, error 2 with the element when it is no number.
static void three_numbers(Value list, double out[3]) {
    Value rest = list;
    for (int i = 0; i < 3; ++i, rest = cdr(rest)) {
        if (!is_pair(rest)) raise_error(ERR_TYPE, list);
        out[i] = number_to_double(car(rest));
    }
}

static Value p_set_3d_transformation(Value block, Value e, Value c, Value d, Value hc, Value vc, Value kh, Value kv) {
    uint8_t* b = transformation_block(block);
    double ev[3], cv[3];
    three_numbers(e, ev);
    three_numbers(c, cv);
    double distance = number_to_double(d);
    if (distance == 0) raise_error(ERR_TYPE, d);
    Transform3D t = make_3d_transformation(ev, cv, distance, short_coordinate(hc), short_coordinate(vc),
                                           short_coordinate(kh), short_coordinate(kv));
    std::memcpy(b, t.m, TRANSFORM_3D_BYTES);
    return no_value;
}

// The projected point of (x, y, z) by the block's transformation, each
// coordinate rounded (or truncated) into the 32-bit range; error 2 with
// the point (x y z) when it projects to none there.
static POINT projected_point(Value block, Value x, Value y, Value z, bool rounded) {
    uint8_t* b = transformation_block(block);
    Transform3D t;
    std::memcpy(t.m, b, TRANSFORM_3D_BYTES);
    double h, v;
    bool ok = project_3d_point(t, number_to_double(x), number_to_double(y), number_to_double(z), h, v);
    if (ok) {
        h = rounded ? std::floor(h + 0.5) : std::trunc(h);
        v = rounded ? std::floor(v + 0.5) : std::trunc(v);
        ok = h >= INT32_MIN && h <= INT32_MAX && v >= INT32_MIN && v <= INT32_MAX;
    }
    if (!ok) {
        RootedValue point(cons(z, nil));
        point = cons(y, point);
        raise_error(ERR_TYPE, cons(x, point));
    }
    return POINT{static_cast<int32_t>(h), static_cast<int32_t>(v)};
}

// (h . v): the horizontal coordinate first, unlike a point value.
static Value p_3d_transform(Value block, Value x, Value y, Value z) {
    POINT p = projected_point(block, x, y, z, true);
    RootedValue h(long_to_value(p.x));
    return cons(h, long_to_value(p.y));
}

static Value p_3d_line_to(Value block, Value x, Value y, Value z) {
    POINT p = projected_point(block, x, y, z, false);
    port()->LineTo(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    return no_value;
}

// The block last and the coordinates backwards.
static Value p_3d_move_to(Value z, Value y, Value x, Value block) {
    POINT p = projected_point(block, x, y, z, false);
    port()->MoveTo(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    return no_value;
}

void drawing_module_init() {
    register_subr4("3d-line-to", p_3d_line_to);
    register_subr4("3d-move-to", p_3d_move_to);
    register_subr4("3d-transform", p_3d_transform);
    register_subr8("set-3d-transformation", p_set_3d_transformation);
    Value window = window_class();
    if (window == nil) return;
    register_method2(window, "move", m_move);
    register_method2(window, "move-to", m_move_to);
    register_method2(window, "line", m_line);
    register_method2(window, "line-to", m_line_to);
    register_method1(window, "draw-string", m_draw_string);
    register_method1(window, "frame-rect", m_frame_rect);
    register_method1(window, "frame-oval", m_frame_oval);
    register_method3(window, "frame-round-rect", m_frame_round_rect);
    register_method3(window, "frame-arc", m_frame_arc);
    register_method4(window, "paint-rect", m_paint_rect);
    register_method4(window, "paint-oval", m_paint_oval);
    register_method3(window, "paint-round-rect", m_paint_round_rect);
    register_method3(window, "paint-arc", m_paint_arc);
    register_method1(window, "erase-rect", m_erase_rect);
    register_method1(window, "erase-oval", m_erase_oval);
    register_method1(window, "invert-rect", m_invert_rect);
    register_method1(window, "invert-rect-hilite", m_invert_rect_hilite);
    register_method1(window, "invert-oval", m_invert_oval);
    register_method2(window, "fill-rect", m_fill_rect);
    register_method5(window, "color-rect", m_color_rect);
}

}  // namespace tolvar
