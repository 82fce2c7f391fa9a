// The window procedure: where Windows messages become messages sent to
// the application's language objects. One body, common_window_proc,
// serves the blotter, the system windows and the views; it finds the
// WindowObject of a native window through the window property, and hands
// what it does not answer to the default procedure it was given.
//
// It also keeps the mouse state of the whole program (the press in
// progress, the drag detection, the window under the mouse) and activates
// the window trees as Windows activates the MDI children.
//
// No exception leaves toward Windows: a throw out of anything a message
// runs becomes the deferred throw, thrown again by the pump after the
// dispatch.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

class WindowObject;

// Posted by flush_mouse_messages: the window reports where the cursor is,
// moved or not.
constexpr UINT WM_SYNTHETIC_MOUSE_MOVE = WM_USER + 2;

// The window property that links a native window to its object.
constexpr const char* WINDOW_PROPERTY = "TolvarObjectHI";
void attach_window_object(HWND hwnd, WindowObject* window);
// Null for a native window without attached object.
WindowObject* window_object_of_hwnd(HWND hwnd);

// The mouse and activation state.
extern POINT click_point;        // the last press, in click_window's coordinates
extern POINT last_mouse_point;   // the last point reported, in that window's coordinates; (-1, -1) at start
extern bool in_mouse_down;       // a press is in progress
extern bool drag_may_start;      // a press happened and a drag may still start from it
extern bool drag_in_progress;    // moves are reported as drags
extern bool double_clicked;      // the last press was a double click on a window that takes them
extern bool activation_enabled;  // false while a modal resource dialog runs
extern int32_t last_click_time;  // nothing records it

LRESULT common_window_proc(WNDPROC default_proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// The procedures of the classes "TolvarFrameClass" (the blotter) and
// "TolvarWndClass" (system windows and views).
LRESULT CALLBACK blotter_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK tree_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The visible windows of the tree, front to back, are sent activate once
// (active set), and deactivate once (active cleared).
void activate_window_tree(WindowObject* window);
void deactivate_window_tree(WindowObject* window);

// The blotter's child list from the Windows z-order of the MDI children
// that are its system windows, front first.
void sync_blotter_children();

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

}  // namespace tolvar
