// A picture moved over a window: drawn at its new place over what it
// covers, which is saved first, and what it leaves restored from what was
// saved. Shared by the image drags and animate-rect.
//
// The picture is the image offscreen (with its mask for the transparent
// mode); the background offscreen holds what lies under it now. Both are
// the size of the start image rect S and addressed from (0, 0). The
// drawing goes to the current port's DC, or, for a window that draws into
// an offscreen chain, to the offscreen it draws into, the screen then
// showing the change.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

class OffscreenWorld;
class WindowObject;

// The point a drag holds while the mouse is outside its slop rect.
constexpr POINT OUTSIDE_MARKER{-32768, -32768};
// Both coordinates' low 16 bits are 0x8000.
inline bool is_outside_marker(POINT p) { return (p.x & 0xFFFF) == 0x8000 && (p.y & 0xFFFF) == 0x8000; }

// Moves the picture at rect current (W's coordinates) to follow the point
// from last to next, start being the point that stands for S; answers
// the picture's new rect. At the outside marker the picture goes back to
// S. A move no larger than the picture, in the copy mode on a window
// drawing straight to the screen, copies only the strips it uncovers and
// covers and scrolls the saved background.
RECT drag_move_image(WindowObject* w, OffscreenWorld* image, OffscreenWorld* background, const RECT& start_rect,
                     const RECT& current, POINT start, POINT next, POINT last, uint32_t mode);

// What lies behind r (in W's coordinates) before a picture moves over it:
// the deepest opaque window of the blotter's tree that covers area (in
// the blotter's coordinates) rendered over r, or a blank offscreen of r's
// size when none does. Its painting runs language code.
OffscreenWorld* background_behind(WindowObject* w, const RECT& area, const RECT& r);

}  // namespace tolvar
