// The keyboard focus: one window of the tree (focus_window, in
// ui/window/window_tree.h). Moving it tells the old window's language
// object (deactivate-focus) and the new one's (activate-focus) and moves
// the Windows focus to the new window's native window.
#pragma once

namespace tolvar {

class WindowObject;

WindowObject* get_focus_window();
// Nothing when the window already has the focus. A window that the sends
// move the focus to again is the one told activate-focus; a throw out of
// either send is deferred, the focus having moved all the same.
void set_focus_window(WindowObject* window);

}  // namespace tolvar
