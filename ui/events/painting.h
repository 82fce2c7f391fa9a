// The painting of the window tree: what rendering a view into an
// offscreen asks of it. Rectangles are in the window's own client
// coordinates.
//
// Not built yet: both do nothing until the painting of the tree is here.
#pragma once

#include <windows.h>

namespace tolvar {

class WindowObject;

// Brings every offscreen chain of the window's subtree up to date.
void render_offscreen_updates(WindowObject* w);
// Draws the window and what lies in front of it within rect on the
// current DC; direct draws every window itself rather than copying its
// offscreen; forced (or null) is the window printed or captured: drawn
// even when hidden, every window focused relative to it.
void redraw_window_rect(WindowObject* w, const RECT& rect, bool direct, WindowObject* forced);

}  // namespace tolvar
