// The one-bit masks of offscreens: 1 where the image is not white, so that
// a transparent copy leaves the destination as it was under the white.
#include <vector>

#include "graphics/offscreen_world.h"
#include "graphics/pict/dib_capture.h"

namespace tolvar {

namespace {

bool is_white(const RGBQUAD& c) { return c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255; }

// A one-bit DIB, top-down, whose colour 0 is black and 1 white.
struct MaskDib {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
};

// The mask rows from a packed DIB of 1, 4, 8 or 24 bits (bottom-up, as
// captured); false for another layout.
bool mask_rows_from_dib(BITMAPINFOHEADER* dib, std::vector<uint8_t>& rows, int32_t mask_row_bytes) {
    int32_t width = dib->biWidth, height = dib->biHeight;
    int32_t bits = dib->biBitCount;
    if (height <= 0 || width <= 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
    // Whether each colour of the table is white: an index is white by
    // its colour, not by its number.
    bool white[256] = {};
    if (bits <= 8) {
        const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<uint8_t*>(dib) + dib->biSize);
        uint32_t count = dib_color_count(dib);
        for (uint32_t i = 0; i < count && i < 256; ++i) white[i] = is_white(table[i]);
    }
    const uint8_t* pixels = dib_bits_pointer(dib);
    int32_t row_bytes = (width * bits + 31) / 32 * 4;
    rows.assign(size_t(mask_row_bytes) * height, 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = pixels + size_t(height - 1 - y) * row_bytes;
        uint8_t* m = rows.data() + size_t(y) * mask_row_bytes;
        if (bits == 8) {
            for (int32_t x = 0; x < width; ++x) m[x >> 3] |= uint8_t(white[p[x]] ? 0 : 0x80 >> (x & 7));
        } else if (bits == 24) {
            for (int32_t x = 0; x < width; ++x, p += 3) {
                bool w = (p[0] & p[1] & p[2]) == 255;
                m[x >> 3] |= uint8_t(w ? 0 : 0x80 >> (x & 7));
            }
        } else {
            for (int32_t x = 0; x < width; ++x) {
                uint32_t index = bits == 4 ? (p[x >> 1] >> ((x & 1) ? 0 : 4)) & 15 : (p[x >> 3] >> (7 - (x & 7))) & 1;
                m[x >> 3] |= uint8_t(white[index] ? 0 : 0x80 >> (x & 7));
            }
        }
    }
    return true;
}

// Pixel by pixel, when the image cannot be captured.
void mask_by_pixels(OffscreenWorld* o) {
    HDC image = o->own_dc, mask = o->mask->own_dc;
    POINT kept;
    SetWindowOrgEx(image, 0, 0, &kept);
    int32_t width = o->bounds.right - o->bounds.left, height = o->bounds.bottom - o->bounds.top;
    for (int32_t x = width - 1; x >= 0; --x) {
        for (int32_t y = height - 1; y >= 0; --y) {
            SetPixel(mask, x, y, GetPixel(image, x, y) != 0xFFFFFF ? 0xFFFFFF : 0);
        }
    }
    SetWindowOrgEx(image, kept.x, kept.y, nullptr);
}

}  // namespace

void make_offscreen_mask(OffscreenWorld* o) {
    if (!o->mask) o->mask = offscreen_construct(o->bounds, 1, nullptr, 1, nil);
    compute_offscreen_mask(o);
}

void compute_offscreen_mask(OffscreenWorld* o) {
    if (!o->mask) return;
    GdiFlush();
    HGLOBAL captured = capture_dib(o->bitmap);
    bool done = false;
    if (captured) {
        auto* dib = static_cast<BITMAPINFOHEADER*>(GlobalLock(captured));
        int32_t width = dib->biWidth, height = dib->biHeight;
        int32_t mask_row_bytes = (width + 31) / 32 * 4;
        std::vector<uint8_t> rows;
        if (mask_rows_from_dib(dib, rows, mask_row_bytes)) {
            MaskDib info{};
            info.header = init_bitmap_info_header(width, -height, 1);
            info.colours[1] = RGBQUAD{255, 255, 255, 0};
            StretchDIBits(o->mask->own_dc, 0, 0, width, height, 0, 0, width, height, rows.data(),
                          reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
            done = true;
        }
        GlobalUnlock(captured);
        GlobalFree(captured);
    }
    if (!done) mask_by_pixels(o);
}

}  // namespace tolvar
