// The grow outline: a dotted rectangle drawn inverted on the blotter,
// above everything, that the image drags to let the user resize something
// (grow-setup, grow-action, grow-terminate). Drawing the same outline
// twice erases it. The points are in the window's client coordinates.
//
// The image holds the grow state as a plain pointer value. Only a value
// that holds a live state made here is taken: one that was terminated
// (its address is zeroed then) or any other pointer is refused with
// error 2.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"

namespace tolvar {

class WindowObject;

struct GrowState {
    POINT origin;      // the fixed corner
    POINT offset;      // added to every tracked point
    int16_t mode;      // 1: only the horizontal coordinate follows; 2: only the vertical one
    RECT size_limits;  // minimum width and height, maximum width and height, from the origin
    RECT pin_rect;     // the moving corner stays inside (bounds included)
    RECT outline;      // as drawn now
    POINT corner;      // the moving corner of the outline
};

// A new state with the outline from the origin to corner + offset drawn.
Value grow_setup(WindowObject* window, POINT origin, POINT corner, POINT offset, int16_t mode, const RECT& limits,
                 const RECT& pin_rect);
// Moves the corner toward the point (offset, pinned, by mode, within the
// limits on the side of the origin it is on) and draws the outline again
// when the corner changed.
void grow_action(WindowObject* window, Value state, POINT point);
// Erases the outline, frees the state, zeroes the value and answers the
// outline as last drawn.
RECT grow_terminate(WindowObject* window, Value state);

}  // namespace tolvar
