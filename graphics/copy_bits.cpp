// CopyBits and the transfer modes: copies between DCs over BitBlt and
// StretchBlt, the transparent copy through a mask, and the byte blends of
// 8-bit offscreens.
#include <algorithm>

#include "graphics/current_port.h"
#include "graphics/offscreen_world.h"

namespace tolvar {

namespace {

int16_t width16(const RECT& r) { return static_cast<int16_t>(r.right - r.left); }
int16_t height16(const RECT& r) { return static_cast<int16_t>(r.bottom - r.top); }

void blit(HDC destination, const RECT& d, HDC source, const RECT& s, bool same_size, DWORD rop) {
    if (same_size) {
        BitBlt(destination, d.left, d.top, width16(d), height16(d), source, s.left, s.top, rop);
    } else {
        StretchBlt(destination, d.left, d.top, width16(d), height16(d), source, s.left, s.top, width16(s), height16(s),
                   rop);
    }
}

// The size of the bitmap's pixels that the blends may touch: its DIB
// width and the rows of its rect.
struct ByteImage {
    uint8_t* bits;
    int64_t width, height, row_bytes;
};

ByteImage byte_image(const OffscreenWorld* o) {
    int64_t rect_w = o->bounds.right - o->bounds.left, rect_h = o->bounds.bottom - o->bounds.top;
    int64_t dib_w = dib_width_of_offscreen(o), dib_h = dib_height_of_offscreen(o);
    return ByteImage{static_cast<uint8_t*>(o->bits), std::min(rect_w, dib_w), std::min(rect_h, dib_h),
                     dib_row_bytes_of_offscreen(o)};
}

void blend_bytes(const ByteImage& src, const ByteImage& dst, RECT s, RECT d, uint32_t mode) {
    int64_t sl = s.left, st = s.top, sr = s.right, sb = s.bottom;
    int64_t dl = d.left, dt = d.top, dr = d.right, db = d.bottom;
    // A corner before either image moves both corners in.
    if (dt < 0) st -= dt, dt = 0;
    if (dl < 0) sl -= dl, dl = 0;
    if (st < 0) dt -= st, st = 0;
    if (sl < 0) dl -= sl, sl = 0;
    if (db > dst.height) sb -= db - dst.height;
    if (dr > dst.width) sr -= dr - dst.width;
    int64_t w = std::min({sr - sl, src.width - sl, dst.width - dl});
    int64_t h = std::min({sb - st, src.height - st, dst.height - dt});
    if (w <= 0 || h <= 0) return;
    for (int64_t i = 0; i < h; ++i) {
        const uint8_t* from = src.bits + (st + i) * src.row_bytes + sl;
        uint8_t* to = dst.bits + (dt + i) * dst.row_bytes + dl;
        if (mode == TRANSFER_DARKEST) {
            for (int64_t x = 0; x < w; ++x) to[x] = std::min(from[x], to[x]);
        } else {
            for (int64_t x = 0; x < w; ++x) to[x] = uint8_t(to[x] - ((255 - from[x]) * to[x]) / 256);
        }
    }
}

}  // namespace

void CopyBits(HDC source, const OffscreenWorld* mask, HDC destination, const RECT& s, const RECT& d, uint32_t mode) {
    if (mode == TRANSFER_TRANSPARENT && (!mask || !mask->own_dc)) mode = SRCCOPY;
    // The blends have no meaning between DCs.
    if (mode == TRANSFER_DARKEST || mode == TRANSFER_DARKEN_BY) mode = SRCCOPY;
    SetStretchBltMode(destination, COLORONCOLOR);
    bool same_size = width16(s) == width16(d) && height16(s) == height16(d);
    if (mode != TRANSFER_TRANSPARENT) {
        blit(destination, d, source, s, same_size, mode);
        return;
    }
    // The mask's 1 bits must come out white and its 0 bits black, whatever
    // the port's colours.
    COLORREF text = SetTextColor(destination, RGB(0, 0, 0));
    COLORREF back = SetBkColor(destination, RGB(255, 255, 255));
    blit(destination, d, mask->own_dc, s, same_size, SRCPAINT);
    blit(destination, d, source, s, same_size, SRCAND);
    SetTextColor(destination, text);
    SetBkColor(destination, back);
}

void blend_bits(const OffscreenWorld* source, OffscreenWorld* destination, RECT s, RECT d, uint32_t mode) {
    if (mode == TRANSFER_DARKEST || mode == TRANSFER_DARKEN_BY) {
        if (source->has_byte_pixels() && destination->has_byte_pixels()) {
            GdiFlush();
            blend_bytes(byte_image(source), byte_image(destination), s, d, mode);
            return;
        }
        mode = SRCCOPY;
    }
    CopyBits(source->own_dc, source->mask, destination->own_dc, s, d, mode);
}

void draw_offscreen_in_port(const GraphicObject* object, const OffscreenWorld* o) {
    if (!current_port.dc || !o->own_dc) return;
    CopyBits(o->own_dc, o->mask, current_port.dc, o->bounds, object->bounds, o->transfer_mode);
}

}  // namespace tolvar
