// The mouse state of the whole program, one record, and the tracking that
// moves it: the press in progress and where it was, the drag detection,
// the double click, the capture, the window being dragged and the window
// under the mouse. The window procedure's mouse rows (ui/events/
// window_messages.cpp) record a press and report moves here; capture and
// dragging (mouse_capture.cpp) set the capture and the dragged window;
// destruction clears every window that names the destroyed one.
//
// Points are in the named window's client coordinates. Language code run
// by any send here may destroy any window: after each send the tracking
// goes on only while the window it handles is still the one recorded.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

class WindowObject;

struct MouseState {
    WindowObject* click_window = nullptr;    // the window of the last press
    POINT click_point{0, 0};                 // the last press, in click_window's coordinates
    POINT last_point{-1, -1};                // the last point reported, in that window's coordinates
    bool pressed = false;                    // a press is in progress
    bool drag_may_start = false;             // a press happened and a drag may still start from it
    bool drag_in_progress = false;           // moves are reported as drags
    bool double_clicked = false;             // the last press was a double click on a window that takes them
    int32_t last_click_time = 0;             // nothing records it
    WindowObject* capture_window = nullptr;  // takes all mouse input (capture_mouse)
    WindowObject* dragged_window = nullptr;  // being dragged (start_drag)
    WindowObject* window_under = nullptr;    // the window last told enter-mouse
};
extern MouseState mouse;

// Reports a mouse position in the root's client coordinates: to the
// capture window, the click window while a press lasts, else the window
// under it (enter-mouse, exit-mouse, activate-cursor, then the move or the
// drag). Nothing when the point has not changed, unless forced.
void track_mouse(int32_t x, int32_t y, bool force);
// While a drag may start from the press: ready-mouse-drag?, then
// get-draggable?, then the window's start_drag from the click point.
void check_drag_start(WindowObject* window, int32_t x, int32_t y);
// enter-mouse and exit-mouse when the window under the mouse changes.
void set_window_under_mouse(WindowObject* window);
bool mouse_point_changed(int32_t x, int32_t y);
// The last press was a double click (on that window, when one is given).
bool is_double_click(const WindowObject* window);

// get-handles-mouse?, when bound to something, is sent and decides; else
// handles-mouse? as seen from the language object.
bool window_handles_mouse(WindowObject* w);

}  // namespace tolvar
