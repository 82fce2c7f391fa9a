// Siblings overlap: a child list runs front to back, and the native
// windows are stacked the same way. The queries read the list; the
// restacking moves the native window and, for views, relinks the list.
// For system windows the native z-order of the MDI children is the
// authority: the window procedure rebuilds the blotter's list from it.
#pragma once

namespace tolvar {

class WindowObject;

// The blotter's child list from the Windows z-order of the MDI children
// that are its system windows, front first.
void sync_blotter_children();

// The first visible sibling behind w, or null.
WindowObject* window_next_visible(const WindowObject* w);
// The sibling just in front of w, or null.
WindowObject* window_previous(const WindowObject* w);
// The first visible child that is not floating (both name it).
WindowObject* window_front_child(const WindowObject* w);
inline WindowObject* window_first_normal_child(const WindowObject* w) { return window_front_child(w); }
// The first and the last visible floating child.
WindowObject* window_front_windoid(const WindowObject* w);
WindowObject* window_last_windoid(const WindowObject* w);
// The last visible child that is not floating.
WindowObject* window_back_child(const WindowObject* w);

// Places the window just behind other, a sibling: error 2 with other's
// language object for anything else, the window itself included.
void window_send_behind(WindowObject* window, WindowObject* other);
// To the front; a normal system window while windoids are shown goes just
// behind the last one, the modal window above everything.
void window_bring_to_front(WindowObject* window);
void window_bring_forward(WindowObject* window);
void window_send_backward(WindowObject* window);
void window_send_to_back(WindowObject* window);

}  // namespace tolvar
