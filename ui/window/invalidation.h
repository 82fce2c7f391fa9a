// Invalidation: the one way the system asks for a repaint. It also feeds
// the pending update rects of the offscreen chains, so that views drawing
// into offscreens are rendered again before the screen copy.
#pragma once

#include <windows.h>

#include "core/value.h"

namespace tolvar {

class OffscreenWorld;
class WindowObject;

// Invalidates the visible part of rect (in the view's coordinates) on the
// screen and, with the offscreen flag, in the offscreen chains the view
// draws into. A transparent view outside edit mode invalidates nothing.
void InvalRect(WindowObject* view, const RECT& rect, bool offscreen_flag);
// The whole window rect, with the offscreen flag.
void inval_view(WindowObject* view);
// A system window's native window invalidated over rect (its client
// coordinates; null: all of it), or over a region, without erasing and
// without its children: the views' native windows stay valid, since their
// system window paints them. The native parts that its paint draws over
// (a view's frame and scroll bars, a native window that paints itself)
// are invalidated by the paint (painting.h).
void invalidate_system_window(HWND hwnd, const RECT* rect);
void invalidate_system_window_region(HWND hwnd, HRGN region);
// Validates rect of the view on its system window.
void ValidRect(WindowObject* view, const RECT& rect);
// With the flag: rect, mapped into each offscreen owner from the view's
// outward, joins the pending update rect of the offscreen it concerns (the
// given one, else the view's drawing offscreen for the first owner and
// each later owner's last offscreen) and of every nested level below it.
void add_to_update_rects(WindowObject* view, const RECT& rect, bool offscreen_flag, OffscreenWorld* offscreen);

void register_invalidation_methods(Value window_class);

}  // namespace tolvar
