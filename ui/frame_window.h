// The program's MDI frame window and its MDI client.
#pragma once

namespace tolvar {

constexpr const char* FRAME_CLASS_NAME = "FrameWClass";

// Registers "FrameWClass"; false when the class cannot be registered.
bool register_frame_class();

// The frame window procedure (an LRESULT CALLBACK taking HWND, UINT,
// WPARAM, LPARAM), for the class registration.
void* frame_window_procedure();

// Set once the memory zones exist: the frame's close box then asks the
// image (do-quit) instead of closing at once.
extern bool language_ready;

}  // namespace tolvar
