// Packed device-independent bitmaps as pictures: telling them from PICT
// data, finding their parts inside the bytes they arrived in, and drawing
// them.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

// True when the size bytes at data begin with a bitmap-information header:
// header size 40, one plane, at most 32 bits per pixel.
bool is_dib_picture(const uint8_t* data, uint32_t size);

// The parts of a packed DIB, every one inside its bytes.
struct PackedDib {
    BITMAPINFOHEADER header;   // biClrUsed set to the entries of colours
    RGBQUAD colours[256];      // or the three masks of BI_BITFIELDS
    uint32_t colour_count;     // entries of colours (masks: 3)
    const uint8_t* bits;       // the pixel rows
    int32_t width, height;     // height positive
    bool top_down;
    uint32_t row_bytes;        // of each row, padded to 32 bits
    uint32_t bits_size;        // the bytes of bits (compressed data: biSizeImage)
};

// The colour table follows the header by the bit count (2, 16 or 256
// entries, the three masks of BI_BITFIELDS for 16 and 32 bits, else none);
// when only a table of biClrUsed entries leaves room for the rows, that
// one. False when the bytes are no DIB this system draws (a bit count or
// compression with no rule, no width or height) or its rows overrun them.
bool read_packed_dib(const uint8_t* data, uint32_t size, PackedDib& out);

// StretchDIBits, tried once more after a compaction of the global heap
// when it fails. Every DIB blit of a picture goes through it.
int stretch_dib_bits_retry(HDC dc, int x, int y, int width, int height, int source_x, int source_y,
                           int source_width, int source_height, const void* bits, const BITMAPINFO* info,
                           UINT usage, DWORD rop);

// The DIB at the destination's top-left, at its own size when the
// destination has it, else stretched (colour on colour) to the
// destination's size. Nothing for a DIB read_packed_dib refuses.
void draw_dib_picture(HDC dc, const uint8_t* data, uint32_t size, const RECT& destination);

}  // namespace tolvar
