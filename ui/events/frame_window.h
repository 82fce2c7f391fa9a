// The program's MDI frame window and its MDI client.
#pragma once

namespace tolvar {

constexpr const char* FRAME_CLASS_NAME = "FrameWClass";

// Registers "FrameWClass"; false when the class cannot be registered.
bool register_frame_class();
void unregister_frame_class();

// Set once the memory zones exist: the frame's close box then asks the
// image (do-quit) instead of closing at once.
extern bool language_ready;

// While set, the MDI client's background is black; the first window opened
// through it takes the flag over.
extern bool black_client_until_first_window;

}  // namespace tolvar
