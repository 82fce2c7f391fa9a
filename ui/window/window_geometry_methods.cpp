// The obj-window methods over a window's geometry: its rectangles, its
// region, the points in it, the translation of points and rectangles to
// another window, and its native window.
#include "core/current_object.h"
#include "graphics/geometry.h"
#include "library/classes.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_methods.h"
#include "ui/window/window_object.h"

namespace tolvar {

namespace {

template <RECT (*Rect)(const WindowObject*)>
Value rect_answer(Value key) {
    return rect_select(Rect(window_of(self)), key);
}

RECT window_rect(const WindowObject* w) { return w->bounds; }
RECT view_rect(const WindowObject* w) { return w->view_rect; }
RECT virtual_rect(const WindowObject* w) { return w->virtual_rect; }

Value m_set_view_rect(Value rect) {
    window_of(self)->set_view_rect(rect_from_value(rect));
    return no_value;
}

Value m_set_virtual_rect(Value rect) {
    window_of(self)->set_virtual_rect(rect_from_value(rect));
    return no_value;
}

// The caller disposes of the region.
Value m_get_region() {
    WindowObject* w = window_of(self);
    return make_pointer_value(w->get_region(), PK_POINTER);
}

Value m_get_mouse() { return point_to_value(window_mouse_position(window_of(self))); }

Value m_point_in_window(Value x, Value y) {
    WindowObject* w = window_of(self);
    return truth(PtInRect(point_arguments(x, y), w->bounds));
}

Value m_point_in_view(Value x, Value y) {
    WindowObject* w = window_of(self);
    return truth(PtInRect(point_arguments(x, y), w->view_rect));
}

Value m_touch_rect(Value rect) {
    WindowObject* w = window_of(self);
    return truth(window_touches_rect(w, rect_from_value(rect)));
}

// A pair of two integers is a point; anything else reads as a rect.
Value m_translate(Value shape, Value other) {
    WindowObject* w = window_of(self);
    WindowObject* to = window_of(other);
    if (is_pair(shape) && is_fixnum(car(shape)) && is_fixnum(cdr(shape))) {
        return point_to_value(map_point_between_windows(w, to, point_from_value(shape)));
    }
    return rect_to_value(map_rect_between_windows(w, to, rect_from_value(shape)));
}

Value m_get_syswin() { return make_pointer_value(window_of(self)->hwnd, PK_POINTER); }

}  // namespace

void register_window_geometry_methods(Value c) {
    register_method1(c, "get-root-rect", rect_answer<window_rect_in_root>);
    register_method1(c, "get-system-rect", rect_answer<window_rect_in_system_window>);
    register_method1(c, "get-parent-rect", rect_answer<window_rect_in_parent>);
    register_method1(c, "get-window-rect", rect_answer<window_rect>);
    register_method1(c, "get-view-rect", rect_answer<view_rect>);
    register_method1(c, "get-virtual-rect", rect_answer<virtual_rect>);
    register_method1(c, "set-view-rect", m_set_view_rect);
    register_method1(c, "set-virtual-rect", m_set_virtual_rect);
    register_method0(c, "get-region", m_get_region);
    register_method0(c, "get-mouse", m_get_mouse);
    register_method2(c, "point-in-window?", m_point_in_window);
    register_method2(c, "point-in-view?", m_point_in_view);
    register_method1(c, "touch-rect?", m_touch_rect);
    register_method2(c, "translate", m_translate);
    register_method0(c, "get-syswin", m_get_syswin);
}

}  // namespace tolvar
