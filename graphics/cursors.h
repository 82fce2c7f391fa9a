// The wait and arrow cursors shown around long operations and alerts.
#pragma once

namespace tolvar {

// The wait cursor, kept until the message loop runs again.
void show_watch_cursor();
// The arrow cursor, with the cursor's show count reset.
void show_arrow_cursor();

// Set when the frame window shall restore the arrow at the next message
// loop turn (see frame_window_proc).
extern bool cursor_restore_pending;

}  // namespace tolvar
