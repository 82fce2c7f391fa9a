// Click zones and the hit test. A view's click zone gives it a shape
// other than its rectangle: an oval (a rect value), a segment (two point
// values) or a polygon or polyline (a list of point values), closed or
// not by the window's close flag. The hit test finds the deepest window
// under a point; the window procedure routes every mouse message by it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"

namespace tolvar {

class WindowObject;

// The point (in the window's client coordinates) falls in the click zone,
// within the tolerance of an open shape: the value of thickness as seen
// from the current object when it is an integer (1 counts as 2), else 5.
bool point_in_click_zone(WindowObject* window, int16_t x, int16_t y);

// The deepest window under the point, or null: the window must take the
// point (point-in-click-zone? sent to its language object), then its
// visible children are tried front to back, then the window itself when
// it handles the mouse (or, in edit mode, answers editor-selectable?). A
// press on a system window's frame or title bar hits nothing. With it,
// the point in the found window's client coordinates, mapped as the walk
// went down, so that the caller maps it no more.
struct WindowHit {
    WindowObject* window;
    POINT point;
};
WindowHit hit_test_window(WindowObject* window, int16_t x, int16_t y);
inline WindowObject* window_hit_test(WindowObject* window, int16_t x, int16_t y) {
    return hit_test_window(window, x, y).window;
}

// point-in-click-zone? (x y) and find-window ((x y) or a point), on
// self's window.
void register_hit_testing_methods(Value window_class);

}  // namespace tolvar
