// The program's private window messages, every one, each with the window
// procedure that answers it. Two share a number: they go to windows of
// different classes, the frame window and the windows of the tree.
#pragma once

#include <windows.h>

namespace tolvar {

// Posted to the frame window by the first show_watch_cursor of a busy
// stretch (graphics/cursors.cpp); the frame window's procedure
// (ui/events/frame_window.cpp) answers with end_watch_cursor.
constexpr UINT WM_RESTORE_CURSOR = WM_USER + 2;

// Posted by flush_mouse_messages (ui/events/event_pump.cpp) to a window of
// the tree; common_window_proc (ui/events/window_procedure.cpp) reports
// where the cursor is, moved or not.
constexpr UINT WM_SYNTHETIC_MOUSE_MOVE = WM_USER + 2;

// Posted to a system window when Windows activates it (WM_NCACTIVATE) and
// to the blotter when a system window opens (ui/window/window_open.cpp):
// common_window_proc activates the front window's tree once the blotter's
// child list follows the z-order that settled meanwhile.
constexpr UINT WM_ACTIVATE_TREE = WM_USER;

}  // namespace tolvar
