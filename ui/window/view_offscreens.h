// Offscreens seen from the window tree: a view rendered into a fresh
// offscreen, and a view's transfer mode.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

class OffscreenWorld;
class WindowObject;

// A new offscreen of the rect's size (its top-left at (0, 0)), owned by
// the caller, holding the view's drawing over the rect (in the view's
// coordinates) once the view's offscreens are up to date; only white
// without a view. The current port and the view's origin offset are as
// they were after it, however it ends.
OffscreenWorld* render_view_to_offscreen(const RECT& rect, int16_t depth, WindowObject* view);

// Stores the mode in the view and invalidates its bounds, the offscreens
// included.
void set_view_transfer_mode(WindowObject* view, uint32_t mode);

}  // namespace tolvar
