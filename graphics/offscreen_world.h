// OffscreenWorld: a memory DC with a bitmap that views draw into instead of
// the screen, that pictures are rendered into, and that transition effects
// and the window compositor copy from. Its GraphicObject part holds the
// memory DC (own_dc) and the offscreen's rectangle (bounds); its pixels
// are addressed from (0, 0).
//
// The bitmap has one row more than the rectangle: for (left, top, right,
// bottom) it is right - left pixels wide and bottom - top + 1 rows high;
// the DIB sizes below answer the height without that row.
//
// Ownership: an offscreen owns its nested levels, its mask and its GDI
// objects. Who owns the offscreen itself is said where it is made: a
// window's chain, a picture pointer value, the caller of a rendering.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"
#include "graphics/graphic_object.h"

namespace tolvar {

// The transfer modes beyond GDI's raster operations: a transparent copy
// through the source's mask (white pixels of the source are not copied),
// and two blends of the bytes of 8-bit offscreens: the darker byte, and
// the destination darkened by the source (d - (255 - s) * d / 256).
constexpr uint32_t TRANSFER_TRANSPARENT = 36;
constexpr uint32_t TRANSFER_DARKEST = 39;
constexpr uint32_t TRANSFER_DARKEN_BY = 41;

class OffscreenWorld : public GraphicObject {
public:
    GraphicObject* owner = nullptr;     // the window whose content it holds, or null
    OffscreenWorld* nested = nullptr;   // the next level of the chain, or null
    OffscreenWorld* mask = nullptr;     // the one-bit mask, or null
    void* bits = nullptr;               // the pixels of a DIB section made with a colour table
    void* bitmap_info = nullptr;        // its BITMAPINFO block (NewPtr), header and 256 colours
    HBITMAP bitmap = nullptr;           // the bitmap selected into the memory DC

    // The header of the DIB section, or null.
    const BITMAPINFOHEADER* dib_header() const { return static_cast<const BITMAPINFOHEADER*>(bitmap_info); }
    // DIB bits of one byte a pixel: what the blends and the byte methods act on.
    bool has_byte_pixels() const { return bits && dib_header()->biBitCount == 8; }
};

// A new offscreen of the rect with levels - 1 nested levels below it.
// Depth 0 makes a bitmap compatible with the display, and so does any
// depth but 1 without a colour table (a device bitmap of another depth
// cannot be selected); depth 1 a monochrome one. With a colour table (the
// id of a 'clut' resource; nil for none) and a depth it is a top-down DIB
// section of that depth whose colours are the table's. The bitmap starts
// white. Error 9 with nil when the DC or the bitmap cannot be made or
// selected; a missing 'clut' raises error 60 with nil; each failure frees
// first what was built.
OffscreenWorld* offscreen_construct(const RECT& rect, int16_t depth, GraphicObject* owner, int16_t levels,
                                    Value color_table_id);
// Deletes the mask and the nested levels, the bitmap information, the
// memory DC and the bitmap; delete_offscreen then frees the object.
void offscreen_destruct(OffscreenWorld* offscreen);
void delete_offscreen(OffscreenWorld* offscreen);

// The mask: a depth-1 offscreen of the same rect holding 1 where a pixel's
// colour is not white, made (or computed again) from the image.
void make_offscreen_mask(OffscreenWorld* offscreen);
void compute_offscreen_mask(OffscreenWorld* offscreen);

// QuickDraw's copy between two DCs: BitBlt when the two rects have the
// same size (each cut to 16 bits), else StretchBlt (colour on colour).
// Mode 36 with a mask copies through it, with the destination's text and
// background colours black and white meanwhile; without a mask, and the
// two blends outside blend_bits, it is a plain copy. Any other mode is a
// raster operation.
void CopyBits(HDC source, const OffscreenWorld* mask, HDC destination, const RECT& source_rect,
              const RECT& destination_rect, uint32_t mode);

// Modes 39 and 41 between two offscreens with byte pixels, every access
// clipped to both bitmaps; with any other pair of offscreens they are a
// plain copy. Other modes: CopyBits between their DCs through the
// source's mask.
void blend_bits(const OffscreenWorld* source, OffscreenWorld* destination, RECT source_rect, RECT destination_rect,
                uint32_t mode);

// A new offscreen of the frame size of the 'PICT' resource with the
// picture drawn in it and its mask made. A missing resource raises error
// 60 with nil (as HLock does), one too short to hold a frame error 2 with
// the id.
OffscreenWorld* picture_to_offscreen(int16_t id);

// Copies the offscreen (through its mask, in its transfer mode) from its
// bounds to the object's bounds on the current port.
void draw_offscreen_in_port(const GraphicObject* object, const OffscreenWorld* offscreen);

// The DIB section's sizes; 0 for an offscreen without one.
int32_t dib_row_bytes(const OffscreenWorld* offscreen, int32_t width);
int32_t dib_width_of_offscreen(const OffscreenWorld* offscreen);
int32_t dib_row_bytes_of_offscreen(const OffscreenWorld* offscreen);
int32_t dib_height_of_offscreen(const OffscreenWorld* offscreen);

}  // namespace tolvar
