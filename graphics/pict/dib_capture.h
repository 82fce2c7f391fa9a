// Packed device-independent bitmaps: a bitmap-information header (or the
// old 12-byte core header), its colour table, then the pixel rows; how to
// read one, and the capture of a bitmap as one.
//
// The readers trust the header: data from outside is checked against its
// size before they are used on it.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

// The colours of the table: with a 40-byte header biClrUsed when it is not
// 0; otherwise by bit count: 2 for 1 bit, 16 for 4, 256 for 8, 0 above.
uint32_t dib_color_count(const BITMAPINFOHEADER* header);
// The table's bytes: 4 a colour, 3 with the core header.
uint32_t dib_color_table_size(const BITMAPINFOHEADER* header);
// The first pixel row: after the header and its colour table.
uint8_t* dib_bits_pointer(BITMAPINFOHEADER* header);

// A zeroed header of 40 bytes, one plane, the bits rounded to 1, 4, 8 or
// 24 (1 or less, up to 4, up to 8, above), and the image size of that
// width and height at those bits.
BITMAPINFOHEADER init_bitmap_info_header(int32_t width, int32_t height, int32_t bits);

// SIZEPALETTE of the device, or NUMCOLORS when that is 0.
int32_t palette_size(HDC dc);
// A palette of the screen's size whose entry i is the device's index i
// (PC_EXPLICIT); null when the screen has no palette or no DC answers.
HPALETTE create_explicit_palette();

// A movable, zero-filled global block holding the bitmap as a packed DIB
// (bottom-up, at its own bits a pixel rounded as above); null when the
// bitmap is null or cannot be read, or the block cannot be had.
HGLOBAL capture_dib(HBITMAP bitmap);

}  // namespace tolvar
