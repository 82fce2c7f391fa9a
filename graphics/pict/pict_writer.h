// The PICT writer: version 2 pictures made from the pixels of a DIB, so
// that captured images can be stored and exchanged in the Macintosh form.
// An 8-bit DIB (1- and 4-bit ones widened to it) becomes a PackBitsRect
// PixMap with its 256 colours; a 16-, 24- or 32-bit one a DirectBitsRect
// of 32-bit pixels whose rows are PackBits-coded component planes. Both
// carry the extended header, a rectangular clip and the end opcode.
//
// No byte outside the DIB's rows is read: columns and rows of the rect
// beyond them are written as 0.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/handles.h"

namespace tolvar {

// The 8-bit picture of the rect (left, top, right, bottom) of a DIB of 8
// bits a pixel whose dib_color_count colours follow its header: its rows
// of R = ((right + 1) & ~1) - (left & ~1) bytes from column left, top row
// first, each a count (a word when R > 250) and PackBits data; a pad byte
// when their length is odd, then OpEndPic. So that every reader reads
// them alike, rows under 8 bytes are stored plainly and rows of 201 to 250
// bytes are written 252 bytes long. The handle is 2179 bytes and
// the rows long (so one byte of no meaning ends it when the rows' length
// is even). 0 when the handle cannot be had or the rect does not fit a
// picture's 16-bit coordinates.
Handle dib_to_pict(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t left, int32_t top, int32_t right,
                   int32_t bottom);

// A picture of the whole packed DIB in the handle: 8 bits through
// dib_to_pict, 1 and 4 bits widened to 8, 16, 24 and 32 bits as direct
// pixels, rowBytes 4 x width (0 for a width over 8,191). 0 for a handle that holds no DIB
// whose rows fit in it, compressed ones, and when memory fails.
Handle dib_handle_to_pict(Handle dib);

}  // namespace tolvar
