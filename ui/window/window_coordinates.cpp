#include "ui/window/window_coordinates.h"

#include "ui/window/window_object.h"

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

}  // namespace tolvar
