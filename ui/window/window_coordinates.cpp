#include "ui/window/window_coordinates.h"

#include "core/host.h"
#include "graphics/geometry.h"
#include "ui/window/window_object.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

// Never 0, which marks a place never read.
uint32_t native_geometry_serial = 1;

// Both windows of one system window, with native windows: the system
// window itself or a view of it.
bool in_one_system_window(const WindowObject* from, const WindowObject* to) {
    const WindowObject* s = from->system_window;
    return s && s == to->system_window && s->hwnd && window_is_system_window(s);
}

// The origin of the window's client area in its system window's.
POINT origin_in_system(const WindowObject* w) {
    return w == w->system_window ? POINT{0, 0} : window_native_place(w).in_system;
}

}  // namespace

void native_geometry_changed() {
    if (++native_geometry_serial == 0) native_geometry_serial = 1;
}

const NativePlace& window_native_place(const WindowObject* view) {
    NativePlace& place = view->native_place;
    if (place.serial == native_geometry_serial) return place;
    place.in_system = POINT{0, 0};
    if (view->system_window && view->system_window->hwnd) {
        MapWindowPoints(view->hwnd, view->system_window->hwnd, &place.in_system, 1);
    }
    GetWindowRect(view->hwnd, &place.outer);
    MapWindowPoints(HWND_DESKTOP, view->hwnd, reinterpret_cast<POINT*>(&place.outer), 2);
    place.serial = native_geometry_serial;
    return place;
}

bool window_has_native_frame(const WindowObject* view) {
    const RECT& outer = window_native_place(view).outer;
    return outer.left < 0 || outer.top < 0 || outer.right > view->bounds.right || outer.bottom > view->bounds.bottom;
}

POINT map_point_between_windows(const WindowObject* from, const WindowObject* to, POINT p) {
    if (!from || !to || !from->hwnd || !to->hwnd || from == to) return p;
    if (in_one_system_window(from, to)) {
        POINT a = origin_in_system(from), b = origin_in_system(to);
        return POINT{p.x + a.x - b.x, p.y + a.y - b.y};
    }
    MapWindowPoints(from->hwnd, to->hwnd, &p, 1);
    return p;
}

RECT map_rect_between_windows(const WindowObject* from, const WindowObject* to, RECT r) {
    if (!from || !to || !from->hwnd || !to->hwnd || from == to) return r;
    if (in_one_system_window(from, to)) {
        POINT a = origin_in_system(from), b = origin_in_system(to);
        LONG dx = a.x - b.x, dy = a.y - b.y;
        return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    MapWindowPoints(from->hwnd, to->hwnd, reinterpret_cast<POINT*>(&r), 2);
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
