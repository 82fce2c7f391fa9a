// The message pump: takes pending Windows messages under a Macintosh-style
// event mask and dispatches them one at a time. On the quit message it runs
// the program's exit sequence (seam::run_exit_sequence, ui/seams.h); after a
// dispatched message it throws again a throw a protected send deferred.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

// Mask bits: 0x100 activation, 0x02/0x04 mouse buttons, 0x08/0x10 keyboard,
// 0x40 paint. Timer, idle and wave-output messages are taken whatever the
// mask; all sixteen bits (0xFFFF, or -1) take every message.
void process_events(int32_t mask);
inline void process_all_events() { process_events(0xFFFF); }

// A button is down and its release is not waiting in the queue.
bool still_down();
// Makes the window report the mouse again: a synthetic move (WM_USER+2)
// posted unless one or a left-button release is already waiting for it,
// and the last point forgotten, so that the next move is reported even
// where the mouse has not moved.
void flush_mouse_messages(HWND window);

}  // namespace tolvar
