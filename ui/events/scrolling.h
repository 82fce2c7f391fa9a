// Scrolling: a window shows part of a larger content and moves over it.
// The position lives in the window (scroll_h, 16 bits, wrapping past
// 32767; scroll_v, 32 bits); a scroll moves the pixels that stay visible
// when that is safe and repaints the rest, moves the children that scroll
// with their parent, and tells the language object before and after
// (start-scroll, end-scroll). The operation itself is the window's
// pixel_scroll; the table and the text override the units and scroll.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

class WindowObject;

// The positions after a scroll by d: 16-bit and 32-bit wrapping sums.
inline int16_t scroll_h_after(int16_t h, int32_t d) {
    return static_cast<int16_t>(static_cast<uint32_t>(h) + static_cast<uint32_t>(d));
}
inline int32_t scroll_v_after(int32_t v, int32_t d) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(d));
}

// adjust-scroll to the language object, while the window's drawing flag is
// set: its scrollable extent or position changed.
void notify_adjust_scroll(WindowObject* w);

// Moves the pixels of rect (in w's coordinates) by (dx, dy) on the screen.
// With invalidate, the rect joins the pending updates of w's offscreens,
// the damage waiting to be painted in w's system window moves with the
// content, and what the move uncovers is invalidated; that strip is
// filled with w's colour at once either way.
void scroll_window_bits(WindowObject* w, int32_t dx, int32_t dy, const RECT& rect, bool invalidate);

// A child that scrolls with its parent (its scroll flag) moves opposite to
// the scroll by the whole delta; any other stays.
void scroll_child_position(WindowObject* child, int32_t dx, int32_t dy);
// The same for each child of w, front to back, under the caller's tree
// walk; a child destroyed meanwhile is passed over. False when w itself was.
bool scroll_children(WindowObject* w, int32_t dx, int32_t dy);

// ScrollDC over rect, the rect also clipping.
void scroll_dc(HDC dc, int32_t dx, int32_t dy, const RECT& rect);

// The three-ridge grip of a 14-pixel grow box over w's window rect, drawn
// on the current port; the foreground colour is put back.
void draw_grow_icon(WindowObject* w);

}  // namespace tolvar
