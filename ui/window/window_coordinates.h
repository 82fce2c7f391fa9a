// Coordinates between windows: every window measures in its own client
// coordinates (its window rect is (0, 0, width, height)) and is placed in
// its parent's. Points and rects are mapped through the native windows.
#pragma once

#include <windows.h>

#include "core/value.h"

namespace tolvar {

class WindowObject;

// Unchanged when either window has no native window.
POINT map_point_between_windows(const WindowObject* from, const WindowObject* to, POINT p);
RECT map_rect_between_windows(const WindowObject* from, const WindowObject* to, RECT r);

// The window rect in the parent's, the system window's or the root's
// client coordinates.
RECT window_rect_in_parent(const WindowObject* w);
RECT window_rect_in_system_window(const WindowObject* w);
RECT window_rect_in_root(const WindowObject* w);
// A system window's outer rectangle in the frame window's client
// coordinates; any other window's rect in the root's.
RECT window_system_rect(const WindowObject* w);
// The cursor in the window's client coordinates.
POINT window_mouse_position(const WindowObject* w);
// The window rect in the parent's coordinates shares interior with the rect.
bool window_touches_rect(const WindowObject* w, const RECT& r);

// The point of a method's arguments: (x y), the low 16 bits of each as a
// signed number, or a point value and nil (or nothing).
POINT point_arguments(Value x, Value y);

}  // namespace tolvar
