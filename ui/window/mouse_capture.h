// Mouse capture and dragging: a window takes all mouse input for a while
// (on its system window's native window: views have no capture of their
// own), and a window is dragged while the window procedure tracks the
// mouse. capture_window and dragged_window are in window_tree.h,
// drag_in_progress and drag_may_start with the mouse state of the window
// procedure.
#pragma once

namespace tolvar {

// The end of a press, from any path: the button-down and drag state
// cleared; the capture moved to the capture window's system window, or
// given back; a drag in progress released.
void end_mouse_press();

// The primitive tracking-drag?.
void register_mouse_capture_primitives();

}  // namespace tolvar
