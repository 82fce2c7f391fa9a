// What of a window shows through its ancestors, and the clip that keeps a
// window's drawing off its opaque children. Rectangles are in the window's
// own client coordinates.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

class WindowObject;

// False for the root; the blotter's own flag for the blotter; for any
// other window, whether it and each ancestor below the blotter are visible.
bool window_is_user_visible(const WindowObject* w);

// A window covers what lies behind it: it erases and has no click zone,
// or it is opaque.
bool window_covers(const WindowObject* w);

// The part of the window rect that the ancestors let show.
RECT visible_window_rect(const WindowObject* w);
// The same for the view rect.
RECT visible_view_rect(const WindowObject* w);
// The window rect less its frame band (unless with_frame), clipped by the
// ancestors.
RECT visible_frame_rect(WindowObject* w, bool with_frame);

// Clips the current port to the visible part of rect, less the visible
// covering children and, with without_front_siblings, the covering
// siblings in front.
void set_visible_clip(WindowObject* w, const RECT& rect, bool with_frame, bool without_front_siblings);

// The frame's pen width: frame-width sent to the language object.
int16_t window_frame_width(WindowObject* w);

}  // namespace tolvar
