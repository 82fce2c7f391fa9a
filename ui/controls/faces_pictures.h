// Faces pictures: the non-blank part of a view's 8-bit offscreen packed
// into a handle of their own, after the bits of a string are hidden in the
// lowest bit of its pixels; and such a handle unpacked into an offscreen,
// scaled to fit.
//
// The handle, big-endian: top, left, bottom, right (signed 16-bit), the
// packed area in the offscreen's pixels; then bottom - top rows of W pixel
// bytes, W = right - left rounded up to even, each a count (one byte, a
// word when W is above 250) and that many bytes of PackBits data. The
// handle is exactly as long as its content.
//
// A pixel of 252 or more is blank; a row or column of the offscreen is
// blank when its pixels all are, over the whole offscreen.
//
// Handles are outside input: every field and row is read within the
// handle, fields past it read as 0, and the first damage (a count or a
// row that runs past the handle, a row that unpacks short) ends the
// unpacking with what came before kept.
#pragma once

#include <cstdint>

#include "core/handles.h"
#include "core/value.h"

namespace tolvar {

struct BytePixels;

struct FacesRect {
    int16_t top, left, bottom, right;
};
FacesRect faces_rect(const uint8_t* bytes, uint32_t size);

// With right and bottom the view's, cut to the offscreen: the rows trimmed
// of blank ones, the columns of the whole width (mode 0), of the left half
// (1) or of the right half (2) trimmed likewise, never past the last row
// or column; the hidden bytes' bits, each from its lowest, in the lowest
// bits of the pixels from row 0 (not the area's top) over the area's
// columns, row after row, as far as the pixels go; then the area packed.
// Error 9 with nil when the handle cannot be had.
Handle pack_faces_picture(const BytePixels& pixels, int32_t right, int32_t bottom, const char* hidden,
                          uint32_t hidden_length, int16_t mode);

// Row by row when the offscreen has the picture's size, else each pixel
// from the nearest source pixel; the header's position is not used.
void unpack_faces_picture(const uint8_t* bytes, uint32_t size, const BytePixels& pixels);

// get-faces-picture and put-faces-picture on obj-window, get-faces-rect.
void register_faces_methods(Value window_class);

}  // namespace tolvar
