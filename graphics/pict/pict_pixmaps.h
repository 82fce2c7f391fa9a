// The bit-image opcodes of a picture: BitsRect (0x90), PackBitsRect (0x98)
// and DirectBitsRect (0x9A), holding a QuickDraw BitMap (one bit a pixel,
// drawn in the DC's text and background colours) or a PixMap (1, 2, 4 or
// 8 bits with a colour table, or 16 or 32 direct bits), their rows plain or
// PackBits-coded. Each becomes a Windows bitmap blitted where the picture's
// mapping puts its destination rect.
//
// They read from the interpreter's read position, bounded by the picture:
// sizes are checked in 64 bits before anything is allocated, no row is
// decoded past its own length or the bitmap's, and a map cut short draws
// the rows decoded before the damage.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

constexpr int PIXMAP_NO_MEMORY = -1;

// flags: the opcode & 0x0A (0 BitsRect, 8 PackBitsRect, 10 DirectBitsRect);
// dx, dy: the destination's offset from the picture frame, unscaled. The
// read position is past the opcode. Answers 0, or PIXMAP_NO_MEMORY; a map
// that is damaged marks the picture damaged.
int pict_pixmap_opcode(int flags, int32_t dx, int32_t dy);

// StretchDIBits, tried once more after a compaction of the global heap
// when it fails. Every DIB blit of a picture goes through it.
int stretch_dib_bits_retry(HDC dc, int x, int y, int width, int height, int source_x, int source_y,
                           int source_width, int source_height, const void* bits, const BITMAPINFO* info,
                           UINT usage, DWORD rop);

}  // namespace tolvar
