// The painting of the window tree. Only system windows paint: each draws
// itself and all its views into its own device context when Windows asks
// it to, from the deepest opaque window that covers the area, siblings
// back to front, each clipped off its opaque children. Windows that draw
// into a chain of offscreens are rendered there first, level by level,
// and the chain's last offscreen is presented: copied with the owner's
// transfer mode, or handed to the image (copy-offscreen) for a transition.
// Rectangles are in the window's own client coordinates.
//
// Terms: a window covers when it erases without click zone or is opaque
// (window_covers); it is skipped when it is transparent outside edit
// mode: neither drawn nor searched.
#pragma once

#include <windows.h>

#include "core/value.h"
#include "graphics/current_port.h"

namespace tolvar {

class OffscreenWorld;
class WindowObject;

// The rectangle being drawn now, while paint and after-paint run, in the
// drawn window's coordinates; empty outside painting. A text view paints
// only what it covers.
const RECT& current_paint_rect();

// The deepest window of w's subtree, w included, that covers the whole
// rect; with offscreen_test an offscreen owner answers for its whole
// subtree (itself when it copies, else none); with a level, only the
// children drawing into that offscreen (or into another chain) are
// searched. Null when none covers.
WindowObject* find_covering_window(WindowObject* w, const RECT& rect, bool offscreen_test,
                                   const OffscreenWorld* level);

// Draws w alone into the current port, which is focused on it: erase,
// paint, the native part, edit-paint, the frame; lazy leaves the window's
// font in the DC for the walk that draws it (current_port.h).
void draw_window(WindowObject* w, const RECT& rect, bool clip, bool native, HandOver how = HandOver::exact);

// Brings every offscreen chain of the window's subtree up to date.
void render_offscreen_updates(WindowObject* w);
// Draws the window and what lies in front of it within rect on the
// current DC; direct draws every window itself rather than copying its
// offscreen; forced (or null) is the window printed or captured: drawn
// even when hidden, every window focused relative to it, no offscreen
// presented.
void redraw_window_rect(WindowObject* w, const RECT& rect, bool direct, WindowObject* forced);

// paint-window's work for WM_PAINT of a system window: its chains
// rendered, then the paint rectangle redrawn on the port's DC. A system
// window already being painted is not painted inside itself: the rect
// asked meanwhile is invalidated again when the outer paint ends.
void window_handle_paint(WindowObject* w);
// WM_PAINT of any other window: validated only.
void validate_paint(HWND hwnd);
// WM_PARENTNOTIFY of a system window for a native window created or
// destroyed below it (event WM_CREATE or WM_DESTROY). One that paints
// itself (of any class but the views') is invalidated over what each paint
// of the system window draws over it; a view's frame and scroll bars are
// drawn again after a paint that reaches them.
void note_native_descendant(WindowObject* system, UINT event, HWND child);

// after-paint and get-update-rect.
void register_painting_methods(Value window_class);

}  // namespace tolvar
