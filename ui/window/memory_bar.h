// The memory window's bar painted into a window of the tree: the services
// core's memory window asks of the window system (core/seams.h), which
// the program installs.
#pragma once

#include <cstdint>

namespace tolvar {

// Error 2 with the object when it has no open window (window_of).
void check_memory_window(uint32_t object);
// Focuses the port on the object's window and answers its width, or -1
// with nothing focused when the object no longer has a window or the
// window is hidden.
int32_t begin_memory_bar(uint32_t object);
// Fills the rectangle of the focused window in the colour (red, green,
// blue).
void paint_memory_strip(int32_t left, int32_t top, int32_t right, int32_t bottom, const uint16_t* rgb);
// Sets the window's foreground to the colour and restores the port.
void end_memory_bar(const uint16_t* rgb);

}  // namespace tolvar
