// The program's MDI frame window and its MDI client.
#pragma once

namespace tolvar {

constexpr const char* FRAME_CLASS_NAME = "FrameWClass";
// The classes of the window tree: the blotter's, and the system windows'
// and views'.
constexpr const char* BLOTTER_CLASS_NAME = "TolvarFrameClass";
constexpr const char* WINDOW_CLASS_NAME = "TolvarWndClass";

// Registers "FrameWClass"; false when the class cannot be registered.
bool register_frame_class();
void unregister_frame_class();
// Registers the two classes of the window tree (a class already there is
// kept); unregistering them, and the movie views' class the movie module
// registers (ui/movie/movie_window.h), fails while a window of theirs
// exists.
bool register_window_classes();
void unregister_window_classes();

// Set once the memory zones exist: the frame's close box then asks the
// image (do-quit) instead of closing at once.
extern bool language_ready;

// While set, the MDI client's background is black; the first window opened
// through it takes the flag over.
extern bool black_client_until_first_window;

}  // namespace tolvar
