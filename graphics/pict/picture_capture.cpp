/*
 * Turns a rect of pixels into a packed DIB held in a handle and, on request, into picture data. An
 * offscreen whose bits and header are in memory is read row by row. Any other source is blitted
 * into a temporary bitmap, turned into a global DIB and copied into a handle. Each stage releases
 * the object it was given once the next form exists or has failed, and a failure travels up as 0
 * or null.
 */
#include "graphics/pict/picture_capture.h"

#include <cstring>

#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "graphics/offscreen_world.h"
#include "graphics/palette.h"
#include "graphics/pict/dib_capture.h"
#include "graphics/pict/pict_writer.h"

namespace tolvar {

namespace {

// The rect of an offscreen's DIB section: its header and as many of its
// colours as its bit count indexes (2, 16 or 256; none for the direct
// pixels above 8 bits), then the rows, the rect's bottom row first.
// The header counts its colours by its bit count (biClrUsed 0), so that
// every reader finds the rows right after that table.
Handle capture_offscreen_pixels(const OffscreenWorld* offscreen, RECT rect) {
    const BITMAPINFOHEADER* source = offscreen->dib_header();
    RECT r = intersect_rect(
        rect, RECT{0, 0, dib_width_of_offscreen(offscreen), dib_height_of_offscreen(offscreen)});
    if (EmptyRect(r)) return 0;
    int64_t width = r.right - r.left, height = r.bottom - r.top;
    int bits = source->biBitCount;
    const uint32_t info_size = sizeof(BITMAPINFOHEADER) + (bits <= 8 ? uint32_t(sizeof(RGBQUAD)) << bits : 0);
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32
    // * 4 gives 16 bytes.
    uint64_t row_bytes = uint64_t((width * bits + 31) / 32 * 4);
    uint64_t size = info_size + row_bytes * uint64_t(height);
    // The limit keeps the narrowing casts of the size and of biSizeImage below exact.
    if (size > 0x7FFFFFFF) return 0;
    Handle h = NewHandle(static_cast<uint32_t>(size));
    if (!h) return 0;
    HandleLock lock(h);
    uint8_t* out = lock.bytes();
    std::memcpy(out, offscreen->bitmap_info, info_size);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(out);
    header->biWidth = static_cast<LONG>(width);
    header->biHeight = static_cast<LONG>(height);
    header->biSizeImage = static_cast<DWORD>(row_bytes * height);
    header->biClrUsed = header->biClrImportant = 0;
    // GDI may still hold batched drawing; it must reach the section before its bits are read
    // directly.
    GdiFlush();
    const auto* pixels = static_cast<const uint8_t*>(offscreen->bits);
    uint32_t stride = static_cast<uint32_t>(dib_row_bytes_of_offscreen(offscreen));
    for (int64_t i = 0; i < height; ++i) {
        const uint8_t* from = pixels + (r.top + i) * stride;  // a top-down section
        // The rows are turned over to match the positive biHeight: with a height of 3, the top row
        // goes to slot 2.
        uint8_t* to = out + info_size + (height - 1 - i) * row_bytes;
        // Clears the row padding, and gives the |= below zero bits to start from.
        std::memset(to, 0, row_bytes);
        if (bits % 8 == 0) {
            std::memcpy(to, from + r.left * (bits / 8), width * (bits / 8));
            continue;
        }
        for (int64_t x = 0; x < width; ++x) {
            int64_t at = (r.left + x) * bits;
            // The leftmost pixel sits in the highest bits. At 4 bits, column 3 starts at bit 12:
            // byte 1, shift 8 - 4 - 4 = 0, the low nibble.
            uint32_t pixel = (from[at / 8] >> (8 - bits - at % 8)) & ((1u << bits) - 1);
            int64_t put = x * bits;
            to[put / 8] |= static_cast<uint8_t>(pixel << (8 - bits - put % 8));
        }
    }
    return h;
}

// The bytes of a global packed DIB in a new handle; the block is freed.
Handle handle_from_global_dib(HGLOBAL block) {
    Handle h = 0;
    if (auto* dib = static_cast<BITMAPINFOHEADER*>(GlobalLock(block))) {
        uint64_t size = uint64_t(dib->biSize) + dib_color_table_size(dib) + dib->biSizeImage;
        // The size comes from the header's own fields, so it is held against the real block before
        // anything is copied; a mismatch leaves h at 0.
        if (size <= GlobalSize(block) && (h = NewHandle(static_cast<uint32_t>(size)))) {
            HandleLock lock(h);
            std::memcpy(lock.bytes(), dib, size);
        }
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return h;
}

}  // namespace

HBITMAP copy_dc_rect_to_bitmap(HDC dc, RECT rect) {
    if (!dc) return nullptr;
    RECT limits{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    // A memory DC holds no more than its bitmap, whatever the screen's size.
    if (GetObjectType(dc) == OBJ_MEMDC) {
        BITMAP b;
        if (GetObjectA(GetCurrentObject(dc, OBJ_BITMAP), sizeof b, &b)) limits = RECT{0, 0, b.bmWidth, b.bmHeight};
    }
    RECT device = rect;
    // The limits are in pixels, so the two corners are converted to device units before clipping.
    LPtoDP(dc, reinterpret_cast<POINT*>(&device), 2);
    device = intersect_rect(device, limits);
    if (EmptyRect(device)) return nullptr;
    // BitBlt takes its source corner in logical units, so the clipped rect is converted back.
    RECT logical = device;
    DPtoLP(dc, reinterpret_cast<POINT*>(&logical), 2);
    int width = device.right - device.left, height = device.bottom - device.top;
    HDC display = get_display_dc();
    HBITMAP bitmap = display ? CreateCompatibleBitmap(display, width, height) : nullptr;
    if (display) release_display_dc(display);
    HDC memory = bitmap ? CreateCompatibleDC(dc) : nullptr;
    if (!memory) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, dc, logical.left, logical.top, SRCCOPY);
    // The bitmap must leave the memory DC before the caller reads it, since GetDIBits needs a
    // bitmap that no DC has selected.
    SelectObject(memory, previous);
    DeleteDC(memory);
    return bitmap;
}

HGLOBAL capture_dc_rect(HDC dc, RECT rect) {
    if (EmptyRect(rect)) return nullptr;
    HBITMAP bitmap = copy_dc_rect_to_bitmap(dc, rect);
    if (!bitmap) return nullptr;
    HGLOBAL dib = capture_dib(bitmap);
    DeleteObject(bitmap);
    return dib;
}

Handle capture_picture_handle(OffscreenWorld* offscreen, RECT rect, bool convert) {
    Handle dib;
    if (offscreen && offscreen->bits && offscreen->bitmap_info) {
        dib = capture_offscreen_pixels(offscreen, rect);
    } else {
        HGLOBAL block = capture_dc_rect(offscreen ? offscreen->own_dc : current_port.dc, rect);
        dib = block ? handle_from_global_dib(block) : 0;
    }
    if (!dib || !convert) return dib;
    Handle picture = dib_handle_to_pict(dib);
    // The DIB is disposed of even when no picture could be made; the caller then gets 0 and owns
    // nothing.
    DisposeHandle(dib);
    return picture;
}

}  // namespace tolvar
