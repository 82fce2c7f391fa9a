// The bit images of a picture found by walking its opcodes: where the
// first one lies, the transfer mode of its only one, and the transfer mode
// of every one rewritten in place.
//
// Each walk starts at the first opcode of PICT data of version 1 or 2 and
// steps over the opcodes of its own list by the lengths of the picture
// interpreter's table, stopping at any other; a bit image is read as the
// pixel-map drawer reads it. Every read is bounded by the picture: damage
// ends a walk as an unreadable record does.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

// The bounds of the first bit image (left, top, right, bottom, each read
// unsigned); a packed DIB's (0, 0, width, |height|); the picture frame when
// the walk stops first or the bytes are no picture of version 1 or 2.
RECT picture_bitmap_rect(const uint8_t* bytes, uint32_t size);

struct PictureMode {
    enum Kind { mode, none, not_a_picture } kind;
    uint16_t value;  // for mode
};
// A packed DIB's is mode 0. Of PICT data, the mode of its one readable
// bit image with the dither bit 0x40 cleared, when the walk reaches the
// end; none for no bit image, a second one, an unreadable one or a stop.
PictureMode picture_mode(const uint8_t* bytes, uint32_t size);

// Every bit image's mode word rewritten, big-endian, until the walk ends
// or stops: a BitMap's with the mode, a PixMap's with the mode and its
// own dither bit. Packed DIBs and other bytes are left alone.
void set_picture_mode(uint8_t* bytes, uint32_t size, uint16_t mode);

// get-picture-bitmap-rect, get-picture-mode, set-picture-mode.
void register_picture_bit_image_primitives();

}  // namespace tolvar
