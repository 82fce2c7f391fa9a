// The window procedure: where Windows messages become messages sent to
// the application's language objects. One body, common_window_proc,
// serves the blotter, the system windows and the views; it finds the
// WindowObject of a native window through the window property, and hands
// what it does not answer to the default procedure it was given. The rows
// for input are in window_messages.cpp; the mouse state they keep is
// ui/window/mouse_state.h, the activation of the trees as Windows
// activates the MDI children ui/window/activation.h.
//
// No exception leaves toward Windows: a throw out of anything a message
// runs becomes the deferred throw, thrown again by the pump after the
// dispatch.
#pragma once

#include <windows.h>

namespace tolvar {

LRESULT common_window_proc(WNDPROC default_proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// The procedures of the classes "TolvarFrameClass" (the blotter) and
// "TolvarWndClass" (system windows and views).
LRESULT CALLBACK blotter_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK tree_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace tolvar
