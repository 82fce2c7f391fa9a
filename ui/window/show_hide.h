// Whether a window is on the screen and whether it goes: show and hide
// (the visible flag, the focus moved off what disappears, the window that
// comes to the front activated, show-event and hide-event), the
// after_show and after_hide notifications down the tree, and the close
// request, which Windows answers through WM_CLOSE and the window's
// appeal.
//
// The notifications, in order: showing: activate down the front tree,
// after_show down the tree, show-event; hiding: deactivate-focus and
// activate-focus, after_hide down the tree, deactivate down the tree,
// activate of the successor's tree, hide-event; closing: appeal, which
// hides, then on destruction destroy.
#pragma once

#include <windows.h>

#include "core/value.h"

namespace tolvar {

class WindowObject;

// The closing flag of the window or of a window in its subtree.
bool close_in_progress(const WindowObject* w);

// WM_CLOSE of a native window: appeal sent to its language object; the
// window stays (answer 1) when the answer is nil or no value, else the
// default processing closes it (answer null).
bool close_message_keeps_window(WindowObject* w);

// close, appeal, in-close?, get-visible?, user-visible?, get-hide-on-close?,
// set-hide-on-close?.
void register_show_hide_methods(Value window_class);

}  // namespace tolvar
