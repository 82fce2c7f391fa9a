// Mouse capture and dragging: a window takes all mouse input for a while
// (on its system window's native window: views have no capture of their
// own), and a window is dragged while the mouse is tracked. The capture
// window, the dragged window and the drag flags are fields of the mouse
// state (mouse_state.h).
#pragma once

namespace tolvar {

// The end of a press, from any path: the button-down and drag state
// cleared; the capture moved to the capture window's system window, or
// given back; a drag in progress released.
void end_mouse_press();

// The primitive tracking-drag?.
void register_mouse_capture_primitives();

}  // namespace tolvar
