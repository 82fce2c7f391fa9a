// The bit-image opcodes of a picture: BitsRect (0x90), PackBitsRect (0x98)
// and DirectBitsRect (0x9A), holding a QuickDraw BitMap (one bit a pixel,
// drawn in the DC's text and background colours) or a PixMap (1, 2, 4 or
// 8 bits with a colour table, or 16 or 32 direct bits), their rows plain or
// PackBits-coded. Each becomes a Windows bitmap blitted where the picture's
// mapping puts its destination rect.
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

// opcode: PICT_BITS_RECT, PICT_PACK_BITS_RECT or PICT_DIRECT_BITS_RECT;
// dx, dy: the destination's offset from the picture frame, unscaled. The
// read position is past the opcode. Answers 0, or PIXMAP_NO_MEMORY; a map
// that is damaged marks the picture damaged.
int pict_pixmap_opcode(PictReader& in, uint16_t opcode, int32_t dx, int32_t dy);

// Whether the packed rows of a bit image whose rows start at the read
// position count their bytes in words (rowBytes above 250) or in bytes.
bool pict_row_counts_in_words(const PictReader& in, int32_t row_bytes);

}  // namespace tolvar
