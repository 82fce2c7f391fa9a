// The message pump: takes pending Windows messages under a Macintosh-style
// event mask and dispatches them one at a time. Special keys and chords
// are offered to the image first (ui/events/system_keys.h); mouse messages
// of a window that leaves the mouse to its parent go to the parent. On the
// quit message it runs the program's exit sequence (seam::run_exit_sequence,
// ui/seams.h); after a dispatched message it throws again a throw a
// window procedure deferred.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

// Mask bits, taken in this order: 0x100 activation, 0x02/0x04 mouse
// buttons, 0x08/0x10 keyboard, 0x40 paint; then timer, idle and
// wave-output messages, whatever the mask; then, for all sixteen bits
// (0xFFFF, or -1) only, any message. So the full mask does not take the
// queue in order: a button or a paint overtakes what was posted before it.
// The quit message is never left waiting. Each pass ends with the movies'
// idle.
void process_events(int32_t mask);
inline void process_all_events() { process_events(0xFFFF); }

// Posts a synthetic mouse move (which reports where the mouse is) to the
// window unless one, or a release of the left button, is pending for it
// already; the next move is then reported even if the mouse stays still.
void flush_mouse_messages(HWND window);

// A button is down and no release of the left one waits in the queue.
bool still_down();

}  // namespace tolvar
