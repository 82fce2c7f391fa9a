// Coordinates between windows: a window's client coordinates mapped into
// another's through their native windows.
#pragma once

#include <windows.h>

namespace tolvar {

class WindowObject;

// Unchanged when either window has no native window.
POINT map_point_between_windows(const WindowObject* from, const WindowObject* to, POINT p);
RECT map_rect_between_windows(const WindowObject* from, const WindowObject* to, RECT r);

}  // namespace tolvar
