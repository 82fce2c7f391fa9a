// The mouse cursor by number, in QuickDraw's terms. A few numbers stand for
// the system's cursors; every other names a 'CURS' resource of the open
// resource files (68 bytes: 16 rows of image data, 16 rows of mask, each a
// big-endian 16-bit word with the leftmost pixel in bit 15, then the hot
// spot as v, h), made into a cursor of the system's cursor size with the
// 16 x 16 planes at its top left and the rest transparent.
//
// One custom cursor is cached with its number, so that setting the same
// number again makes nothing; it is destroyed only once another cursor is
// on the screen in its place.
//
// The watch shows during long work and comes back to the arrow by itself
// when the message loop next runs: the first show_watch_cursor of a busy
// stretch posts WM_RESTORE_CURSOR (graphics/private_messages.h) to the
// frame window, whose answer is end_watch_cursor.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

// The system cursors: 0 the arrow (its show count brought back to 0, so
// that it is visible), 1 the I-beam, 2 the cross, 4 the watch, 11 to 14
// the sizing cursors. Any other number is a 'CURS' resource; without one,
// or with one shorter than 68 bytes, the arrow. When no cursor can be made
// the screen keeps the one it has.
void set_cursor_by_id(int16_t number);

// The arrow cursor, with the cursor's show count reset.
void show_arrow_cursor();
// The wait cursor, kept until the message loop runs again.
void show_watch_cursor();
// The frame window's answer to WM_RESTORE_CURSOR: the arrow, and the watch
// armed for the next busy stretch.
void end_watch_cursor();

// ShowCursor once, up or down.
void show_cursor_once();
void hide_cursor_once();

// The state a start begins with: the watch armed and no cursor cached (one
// a previous start left is destroyed unless it is on the screen).
void reset_cursor_state();

}  // namespace tolvar
