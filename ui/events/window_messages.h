// The rows of the window procedure that turn input into messages to the
// language objects: the size limits, characters, control commands, scroll
// bars, the wheel and the mouse. Each is called by common_window_proc
// (window_procedure.cpp) for a native window that has a WindowObject and
// answers the message's result; language code run by a send may destroy
// any window, so after every send a row finds its windows again from
// their native windows and stops when the one it handles is gone.
#pragma once

#include <windows.h>

#include "ui/window/window_object.h"

namespace tolvar {

inline LRESULT default_processing(WNDPROC default_proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return CallWindowProcA(default_proc, hwnd, message, wparam, lparam);
}

// WM_GETMINMAXINFO: grow-rect-limits gives the smallest and largest client
// size as a rect value (left top right bottom); the frame is added.
LRESULT size_limits_message(WNDPROC default_proc, HWND hwnd, WPARAM wparam, LPARAM lparam);
// WM_CHAR: key-down with the character to the focus window.
LRESULT character_message(WNDPROC default_proc, HWND hwnd, WPARAM wparam, LPARAM lparam);
// WM_COMMAND from a control of the tree: select.
LRESULT command_message(WNDPROC default_proc, HWND hwnd, WPARAM wparam, LPARAM lparam);
// WM_HSCROLL, WM_VSCROLL of a scroll-bar control: scroll by the amount,
// kept in the bar's range.
LRESULT scroll_bar_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// WM_MOUSEWHEEL: scroll-window.
LRESULT wheel_message(HWND hwnd, WPARAM wparam);
// WM_MOUSEMOVE, and the synthetic move that reports the cursor's place.
LRESULT mouse_move_message(HWND hwnd, UINT message, LPARAM lparam);
// The presses of the left and right buttons, single or double.
LRESULT mouse_press_message(WNDPROC default_proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT mouse_release_message(WNDPROC default_proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace tolvar
