#include "ui/window/window_coordinates.h"

#include "core/host.h"
#include "graphics/geometry.h"
#include "ui/window/window_tree.h"

namespace tolvar {

POINT map_point_between_windows(const WindowObject* from, const WindowObject* to, POINT p) {
    if (from && to && from->hwnd && to->hwnd && from != to) MapWindowPoints(from->hwnd, to->hwnd, &p, 1);
    return p;
}

RECT map_rect_between_windows(const WindowObject* from, const WindowObject* to, RECT r) {
    if (from && to && from->hwnd && to->hwnd && from != to) {
        MapWindowPoints(from->hwnd, to->hwnd, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

RECT window_rect_in_parent(const WindowObject* w) { return map_rect_between_windows(w, w->parent, w->bounds); }

RECT window_rect_in_system_window(const WindowObject* w) {
    return map_rect_between_windows(w, w->system_window, w->bounds);
}

RECT window_rect_in_root(const WindowObject* w) { return map_rect_between_windows(w, root_window, w->bounds); }


RECT window_system_rect(const WindowObject* w) {
    if (!window_is_system_window(w) || !w->hwnd) return window_rect_in_root(w);
    RECT outer;
    GetWindowRect(w->hwnd, &outer);
    MapWindowPoints(HWND_DESKTOP, static_cast<HWND>(frame_window), reinterpret_cast<POINT*>(&outer), 2);
    return outer;
}

POINT window_mouse_position(const WindowObject* w) {
    POINT p{0, 0};
    GetCursorPos(&p);
    if (w->hwnd) ScreenToClient(w->hwnd, &p);
    return p;
}

bool window_touches_rect(const WindowObject* w, const RECT& r) { return rects_overlap(window_rect_in_parent(w), r); }

POINT point_arguments(Value x, Value y) {
    if (is_pair(x) && (y == nil || y == no_value)) {
        POINT p = point_from_value(x);
        return POINT{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
    }
    return POINT{short_coordinate(x), short_coordinate(y)};
}

}  // namespace tolvar
