// The bit-image opcodes of a picture: BitsRect (0x90), PackBitsRect (0x98)
// and DirectBitsRect (0x9A), holding a QuickDraw BitMap (one bit a pixel,
// drawn in the DC's text and background colours) or a PixMap (1, 2, 4 or
// 8 bits with a colour table, or 16 or 32 direct bits), their rows plain or
// PackBits-coded. Each becomes a Windows bitmap blitted where the picture's
// mapping puts its destination rect, through the PixMap hook when one is
// set.
//
// They read from the interpreter's reader, bounded by the picture:
// sizes are checked in 64 bits before anything is allocated, no row is
// decoded past its own length or the bitmap's, and a map cut short draws
// the rows decoded before the damage.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

struct PictReader;

constexpr int PIXMAP_NO_MEMORY = -1;

// A PixMap on its way to the DC: its rows decoded as a bottom-up DIB, the
// part of it drawn and where, and the picture's transfer mode word, its
// dither bit (0x40) included. For the transparent mode (36) the DC's
// background colour, and the entries of an indexed map's colours that hold
// it and white.
struct PixMapBits {
    const BITMAPINFO* info;  // header and up to 256 colours
    uint8_t* pixels;         // the caller's, for the length of the call
    uint32_t stride;         // bytes a row
    int source_x, source_y, source_width, source_height;  // from the top row
    int x, y, width, height;                              // in the DC's logical coordinates
    uint16_t mode;
    COLORREF background;
    uint32_t background_index, white_index;
};

// The standard drawing of a PixMap, as pictures draw them. Transparent
// mode whitens the background pixels in place. Answers 0, or
// PIXMAP_NO_MEMORY.
int draw_pixmap_bits(HDC dc, const PixMapBits& bits);

// When set, called for every PixMap of a picture in place of
// draw_pixmap_bits (which it may call in turn); none by default. Set for
// the length of one picture's drawing, by whoever draws it.
using PixMapBitsHook = int (*)(HDC dc, const PixMapBits& bits);
extern PixMapBitsHook pixmap_bits_hook;

// opcode: PICT_BITS_RECT, PICT_PACK_BITS_RECT or PICT_DIRECT_BITS_RECT;
// dx, dy: the destination's offset from the picture frame, unscaled. The
// read position is past the opcode. Answers 0, or PIXMAP_NO_MEMORY; a map
// that is damaged marks the picture damaged.
int pict_pixmap_opcode(PictReader& in, uint16_t opcode, int32_t dx, int32_t dy);

// Whether the packed rows of a bit image whose rows start at the read
// position count their bytes in words (rowBytes above 250) or in bytes.
bool pict_row_counts_in_words(const PictReader& in, int32_t row_bytes);

}  // namespace tolvar
