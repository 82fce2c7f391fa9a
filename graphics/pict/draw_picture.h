// Drawing pictures and reading their frames: the entry points through
// which the rest of the system draws a picture handle (a packed DIB or
// PICT data) on the current port. None of them focuses a port: the caller
// makes the right one current first.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/handles.h"

namespace tolvar {

// Locks the handle (error 60 for an empty one), plays it into the rect of
// the current port's logical coordinates and unlocks it, also when the
// drawing raises.
void DrawPicture(Handle picture, const RECT* destination);
inline void draw_picture_in_rect(Handle picture, RECT destination) { DrawPicture(picture, &destination); }

// The frame moved to (0, 0), its right and bottom times numerator over
// denominator, moved to (x, y). Nothing for a denominator of 0.
void draw_picture_scaled(Handle picture, int16_t x, int16_t y, int16_t numerator, int16_t denominator);

// PICT data: picFrame (top, left, bottom, right) as a RECT; a packed DIB:
// (0, 0, biWidth, |biHeight|). (0, 0, 0, 0) for bytes too short for a
// frame.
RECT picture_frame_of(const uint8_t* bytes, uint32_t length);
// Locks and unlocks the handle.
RECT get_picture_frame(Handle picture);

}  // namespace tolvar
