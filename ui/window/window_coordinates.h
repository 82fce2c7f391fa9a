// Coordinates between windows: every window measures in its own client
// coordinates (its window rect is (0, 0, width, height)) and is placed in
// its parent's. Points and rects are mapped through the native windows.
#pragma once

#include <windows.h>

#include "core/value.h"

namespace tolvar {

class WindowObject;
struct NativePlace;

// Unchanged when either window has no native window. Between two windows
// of one system window the mapping is the difference of their places
// (window_native_place), with no call to Windows.
POINT map_point_between_windows(const WindowObject* from, const WindowObject* to, POINT p);
RECT map_rect_between_windows(const WindowObject* from, const WindowObject* to, RECT r);

// The place of a view with a native window, read again when a native
// window of the tree moved, changed size or changed its frame since it was
// last read: the window procedures and the moves of the window system say
// so (native_geometry_changed).
const NativePlace& window_native_place(const WindowObject* view);
void native_geometry_changed();
// The view's native window has a frame or scroll bars around its client
// area.
bool window_has_native_frame(const WindowObject* view);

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
// The place of a view with a native window, read again when a native
// window of the tree moved, changed size or changed its frame since it was
// last read: the window procedures and the moves of the window system say
// so (native_geometry_changed).
const NativePlace& window_native_place(const WindowObject* view);
void native_geometry_changed();
// The view's native window has a frame or scroll bars around its client
// area.
bool window_has_native_frame(const WindowObject* view);

// The window rect in the parent's coordinates shares interior with the rect.
bool window_touches_rect(const WindowObject* w, const RECT& r);

// The point of a method's arguments: (x y), the low 16 bits of each as a
// signed number, or a point value and nil (or nothing).
POINT point_arguments(Value x, Value y);

}  // namespace tolvar
