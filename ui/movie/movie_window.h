// The window class of the movie views, "TolvarMovieClass", and its
// procedure: each message is first offered to the view's controller as a
// QuickTime event (but a paint of a view drawn into an offscreen whose bar
// is hidden: the offscreen shows the frame), and a click the controller's
// own child windows report to their parent is handled as that click; then
// the common window procedure takes it.
#pragma once

#include <windows.h>

namespace tolvar {

constexpr const char* MOVIE_CLASS_NAME = "TolvarMovieClass";

// Registered by the movie module's initialisation; unregistered at exit
// with the other classes of the tree.
bool register_movie_window_class();
void unregister_movie_window_class();

LRESULT CALLBACK movie_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace tolvar
