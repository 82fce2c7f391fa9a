// Offscreen worlds: their construction and destruction, their DIB sizes,
// and the offscreens of pictures.
#include "graphics/offscreen_world.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/errors.h"
#include "core/handles.h"
#include "graphics/current_port.h"
#include "graphics/palette.h"
#include "graphics/pict/draw_picture.h"
#include "library/native_objects.h"
#include "system/resource_manager.h"

namespace tolvar {

namespace {

// The 'clut' resource: a seed (4 bytes), flags (2), the count less one
// (2), then entries of 8 bytes {value, red, green, blue}, big-endian.
constexpr uint32_t CLUT_HEADER = 8;
constexpr uint32_t CLUT_ENTRY = 8;
constexpr uint32_t BITMAP_INFO_BYTES = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);

// A DC of the display with the application palette, while a bitmap is made.
class DisplayDc {
public:
    DisplayDc() : dc_(get_display_dc()) { select_application_palette(dc_); }
    ~DisplayDc() { release_display_dc(dc_); }
    DisplayDc(const DisplayDc&) = delete;
    DisplayDc& operator=(const DisplayDc&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
};

// The header and the colours of a DIB section from the 'clut' resource of
// the id: its colours as far as its data holds them, at most 256 and at
// most what the depth can index. 0, or the error that ends the
// construction.
int32_t fill_bitmap_info(BITMAPINFO* info, int32_t width, int32_t height, int16_t depth, int16_t id) {
    Handle table = GetResource(make_res_type("clut"), id);
    if (handle_is_empty(table)) return ERR_EMPTY_HANDLE;
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = -height;  // top-down
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(depth);
    h.biCompression = BI_RGB;
    int64_t size = GetHandleSize(table);
    HandleLock lock(table);
    const uint8_t* bytes = lock.bytes();
    int64_t count = size >= CLUT_HEADER ? int64_t(read_be16(bytes + 6)) + 1 : 0;
    count = std::min({count, int64_t(256), size >= CLUT_HEADER ? (size - CLUT_HEADER) / CLUT_ENTRY : 0});
    if (depth > 0 && depth < 8) count = std::min(count, int64_t(1) << depth);
    h.biClrUsed = static_cast<DWORD>(count);
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* e = bytes + CLUT_HEADER + i * CLUT_ENTRY;
        info->bmiColors[i] = RGBQUAD{e[6], e[4], e[2], 0};  // the high bytes of blue, green, red
    }
    return 0;
}

// The memory DC and the bitmap of the offscreen, selected and white. 0,
// or the error that ends the construction.
int32_t make_offscreen_bitmap(OffscreenWorld* o, int16_t depth, Value color_table_id) {
    int32_t width = o->bounds.right - o->bounds.left;
    int32_t height = o->bounds.bottom - o->bounds.top + 1;
    {
        DisplayDc display;
        o->own_dc = CreateCompatibleDC(display.dc());
        if (!o->own_dc) return ERR_MEMORY;
        if (depth != 0 && color_table_id != nil) {
            o->bitmap_info = NewPtr(BITMAP_INFO_BYTES);
            if (!o->bitmap_info) return ERR_MEMORY;
            auto* info = static_cast<BITMAPINFO*>(o->bitmap_info);
            std::fill_n(static_cast<uint8_t*>(o->bitmap_info), BITMAP_INFO_BYTES, uint8_t(0));
            int16_t id = static_cast<int16_t>(fixnum_payload(color_table_id));
            if (int32_t failure = fill_bitmap_info(info, width, height, depth, id)) return failure;
            o->bitmap = CreateDIBSection(display.dc(), info, DIB_RGB_COLORS, &o->bits, nullptr, 0);
            if (!o->bitmap) o->bits = nullptr;
        } else if (depth == 1) {
            o->bitmap = CreateBitmap(width, height, 1, 1, nullptr);
        } else {
            o->bitmap = CreateCompatibleBitmap(display.dc(), width, height);
        }
    }
    select_application_palette(o->own_dc);
    if (!o->bitmap || !SelectObject(o->own_dc, o->bitmap)) return ERR_MEMORY;
    RECT all{0, 0, width, height};
    FillRect(o->own_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return 0;
}

}  // namespace

OffscreenWorld* offscreen_construct(const RECT& rect, int16_t depth, GraphicObject* owner, int16_t levels,
                                    Value color_table_id) {
    OffscreenWorld* nested = levels >= 2 ? offscreen_construct(rect, depth, owner, levels - 1, nil) : nullptr;
    void* storage = native_storage_allocate(sizeof(OffscreenWorld));
    if (!storage) {
        if (nested) delete_offscreen(nested);
        raise_error(ERR_MEMORY, nil);
    }
    auto* o = new (storage) OffscreenWorld();
    o->bounds = rect;
    o->owner = owner;
    o->nested = nested;
    int32_t failure;
    try {
        failure = make_offscreen_bitmap(o, depth, color_table_id);
    } catch (...) {
        delete_offscreen(o);
        throw;
    }
    if (failure) {
        delete_offscreen(o);
        raise_error(failure, nil);
    }
    return o;
}

void offscreen_destruct(OffscreenWorld* o) {
    if (o->mask) delete_offscreen(o->mask);
    if (o->nested) delete_offscreen(o->nested);
    o->mask = o->nested = nullptr;
    if (o->bitmap_info) DisposePtr(static_cast<Ptr>(o->bitmap_info));
    o->bitmap_info = nullptr;
    if (o->own_dc) DeleteDC(o->own_dc);
    if (o->bitmap) DeleteObject(o->bitmap);
    o->own_dc = nullptr;
    o->bitmap = nullptr;
    o->bits = nullptr;
    if (o->back_brush) DeleteObject(o->back_brush);
    o->back_brush = nullptr;
}

void delete_offscreen(OffscreenWorld* o) {
    offscreen_destruct(o);
    native_storage_free(o);
}

int32_t dib_row_bytes(const OffscreenWorld* o, int32_t width) {
    const BITMAPINFOHEADER* h = o->dib_header();
    return h ? static_cast<int32_t>((int64_t(width) * h->biBitCount + 31) / 32 * 4) : 0;
}

int32_t dib_width_of_offscreen(const OffscreenWorld* o) { return o->dib_header() ? o->dib_header()->biWidth : 0; }

int32_t dib_row_bytes_of_offscreen(const OffscreenWorld* o) { return dib_row_bytes(o, dib_width_of_offscreen(o)); }

int32_t dib_height_of_offscreen(const OffscreenWorld* o) {
    const BITMAPINFOHEADER* h = o->dib_header();
    return h ? std::abs(h->biHeight) - 1 : 0;
}

OffscreenWorld* picture_to_offscreen(int16_t id) {
    Handle picture = GetResource(make_res_type("PICT"), id);
    if (handle_is_empty(picture)) raise_error(ERR_EMPTY_HANDLE, nil);
    // The size word, then the frame: top, left, bottom, right.
    if (GetHandleSize(picture) < 10) raise_error(ERR_TYPE, short_to_value(id));
    RECT frame;
    {
        HandleLock lock(picture);
        const uint8_t* b = lock.bytes();
        frame.top = static_cast<int16_t>(read_be16(b + 2));
        frame.left = static_cast<int16_t>(read_be16(b + 4));
        frame.bottom = static_cast<int16_t>(read_be16(b + 6));
        frame.right = static_cast<int16_t>(read_be16(b + 8));
    }
    RECT r{0, 0, frame.right - frame.left, frame.bottom - frame.top};
    OffscreenWorld* o = offscreen_construct(r, 0, nullptr, 1, nil);
    HDC kept = current_port.dc;
    try {
        current_port.dc = o->own_dc;
        DrawPicture(picture, &r);
        current_port.dc = kept;
        make_offscreen_mask(o);
    } catch (...) {
        current_port.dc = kept;
        delete_offscreen(o);
        throw;
    }
    return o;
}

}  // namespace tolvar
