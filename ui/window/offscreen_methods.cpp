// The offscreens module: the offscreen primitives, and the methods of
// windows on offscreens: drawing one, and thresholding, measuring and
// cutting a view's 8-bit drawing offscreen through a row mask.
//
// A row mask is a fixed block (new-ptr) of rows {left, right} of two
// 16-bit numbers, row i standing for the line y = i of the window that
// addresses it, holding the columns from left to right inclusive;
// {10000, 0} is empty.
#include "ui/window/offscreen_methods.h"

#include <algorithm>
#include <cstring>

#include "core/current_object.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "graphics/offscreen_world.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "ui/effects/animate_rect.h"
#include "ui/modules.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_object.h"

namespace tolvar {

OffscreenWorld* offscreen_argument(Value v) {
    if (tag_of(v) != T_POINTER || pointer_kind(v) != PK_OFFSCREEN) raise_error(ERR_TYPE, v);
    return cell_data_pointer<OffscreenWorld>(v);
}

BytePixels::BytePixels(const OffscreenWorld* o) {
    if (!o || !o->has_byte_pixels()) return;
    GdiFlush();
    bits = static_cast<uint8_t*>(o->bits);
    width = dib_width_of_offscreen(o);
    height = dib_height_of_offscreen(o);
    row_bytes = dib_row_bytes_of_offscreen(o);
}

namespace {

constexpr int16_t EMPTY_LEFT = 10000;
constexpr int16_t EMPTY_RIGHT = 0;
// A byte of the line at least this bright is white for compute-mask.
constexpr uint8_t WHITE_ENOUGH = 230;

// The thresholds of apply-line-art, by (y & 15, x & 15).
constexpr uint8_t LINE_ART_THRESHOLDS[16][16] = {
    {60, 142, 99, 169, 77, 157, 122, 188, 62, 131, 105, 186, 84, 161, 116, 196},
    {141, 59, 170, 99, 156, 78, 189, 121, 132, 62, 185, 104, 162, 86, 197, 115},
    {114, 171, 58, 155, 98, 190, 80, 133, 120, 184, 63, 164, 103, 198, 87, 140},
    {173, 113, 154, 57, 191, 96, 134, 80, 183, 119, 165, 65, 200, 102, 138, 88},
    {89, 153, 111, 192, 56, 135, 95, 182, 79, 166, 120, 201, 66, 139, 101, 174},
    {152, 90, 194, 110, 137, 54, 180, 94, 167, 78, 202, 122, 140, 67, 175, 100},
    {101, 195, 89, 138, 110, 179, 53, 165, 93, 203, 77, 141, 123, 176, 68, 150},
    {195, 102, 137, 87, 178, 111, 164, 52, 204, 92, 143, 75, 176, 124, 149, 69},
    {71, 136, 104, 177, 86, 163, 112, 205, 53, 144, 90, 174, 74, 148, 125, 194},
    {135, 70, 177, 105, 162, 85, 204, 113, 145, 54, 173, 91, 149, 73, 193, 126},
    {128, 179, 69, 161, 106, 203, 84, 146, 114, 172, 55, 150, 92, 192, 72, 134},
    {180, 128, 159, 68, 201, 107, 147, 83, 171, 116, 151, 56, 191, 93, 132, 71},
    {72, 158, 127, 200, 66, 147, 108, 170, 81, 152, 117, 189, 57, 131, 95, 181},
    {158, 74, 199, 126, 146, 65, 168, 109, 153, 81, 188, 118, 130, 59, 182, 96},
    {97, 198, 75, 144, 125, 167, 64, 155, 108, 187, 82, 129, 119, 183, 60, 159},
    {197, 98, 143, 76, 168, 123, 156, 63, 186, 107, 129, 83, 185, 117, 160, 61},
};

// The rows of a row mask: a live fixed block, else error 2 with the value.
class RowMask {
public:
    explicit RowMask(Value v) {
        Ptr p = tag_of(v) == T_POINTER && pointer_kind(v) == PK_MEMORY_POINTER ? cell_data_pointer<uint8_t>(v) : nullptr;
        if (!p || !ptr_is_live(p)) raise_error(ERR_TYPE, v);
        rows_ = p;
        count_ = GetPtrSize(p) / 4;
    }
    int32_t count() const { return count_; }
    int16_t left(int32_t i) const { return get(i, 0); }
    int16_t right(int32_t i) const { return get(i, 2); }
    void set(int32_t i, int16_t left, int16_t right) {
        std::memcpy(rows_ + 4 * i, &left, 2);
        std::memcpy(rows_ + 4 * i + 2, &right, 2);
    }

private:
    int16_t get(int32_t i, int at) const {
        int16_t n;
        std::memcpy(&n, rows_ + 4 * i + at, 2);
        return n;
    }
    uint8_t* rows_;
    int32_t count_;
};

Value p_picture_to_offscreen(Value id) {
    RootedValue pointer(make_pointer_value(nullptr, PK_OFFSCREEN));
    OffscreenWorld* o = picture_to_offscreen(static_cast<int16_t>(fixnum_payload(id)));
    cell_of(pointer)->word1 = reinterpret_cast<uint32_t>(o);
    return pointer;
}

Value p_dispose_offscreen(Value v) {
    if (OffscreenWorld* o = offscreen_argument(v)) {
        cell_of(v)->word1 = 0;
        delete_offscreen(o);
    }
    return no_value;
}

Value m_draw_offscreen(Value v) {
    WindowObject* w = window_of(self);
    if (OffscreenWorld* o = offscreen_argument(v)) draw_offscreen_in_port(w, o);
    return no_value;
}

Value m_apply_line_art(Value rect) {
    WindowObject* w = window_of(self);
    BytePixels image(w->drawing_offscreen);
    if (!image.bits) return no_value;
    RECT r = intersect_rect(intersect_rect(rect_from_value(rect), w->bounds), image.area());
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* line = image.row(y);
        const uint8_t* t = LINE_ART_THRESHOLDS[y & 15];
        for (int32_t x = r.left; x < r.right; ++x) line[x] = line[x] < t[x & 15] ? 0 : 255;
    }
    return no_value;
}

Value m_init_mask(Value mask_value) {
    window_of(self);
    RowMask mask(mask_value);
    for (int32_t i = 0; i < mask.count(); ++i) mask.set(i, EMPTY_LEFT, EMPTY_RIGHT);
    return no_value;
}

// Widens each row of the mask by the columns of the view's line that are
// not white enough; a line white throughout leaves its row alone.
Value m_compute_mask(Value mask_value, Value view_value) {
    window_of(self);
    RowMask mask(mask_value);
    WindowObject* view = window_of(view_value);
    BytePixels image(view->drawing_offscreen);
    if (!image.bits) return no_value;
    int32_t n = mask.count();
    // b addresses the offscreen, p the mask: the view's rect in its parent.
    RECT b = view->bounds;
    RECT p = view->parent ? map_rect_between_windows(view, view->parent, view->bounds) : view->bounds;
    if (p.top < 0) b.top -= p.top, p.top = 0;
    if (p.left < 0) b.left -= p.left, p.left = 0;
    if (p.bottom > n) b.bottom -= p.bottom - n, p.bottom = n;
    // And within the offscreen's pixels, both moved alike.
    if (b.top < 0) p.top -= b.top, b.top = 0;
    if (b.left < 0) p.left -= b.left, b.left = 0;
    if (b.right > image.width) p.right -= b.right - image.width, b.right = image.width;
    if (b.bottom > image.height) b.bottom = image.height;
    for (int32_t y = b.top, row = p.top; y < b.bottom && row < n; ++y, ++row) {
        const uint8_t* line = image.row(y);
        int32_t x = b.left;
        while (x < b.right && line[x] >= WHITE_ENOUGH) ++x;
        if (x >= b.right) continue;
        int32_t left = p.left + (x - b.left);
        int32_t right_x = b.right - 1;
        while (right_x > x && line[right_x] >= WHITE_ENOUGH) --right_x;
        int32_t right = p.right - 1 - (b.right - 1 - right_x);
        mask.set(row, static_cast<int16_t>(std::min<int32_t>(mask.left(row), left)),
                 static_cast<int16_t>(std::max<int32_t>(mask.right(row), right)));
    }
    return no_value;
}

// Paints white, in the drawing offscreen of the window's offscreen owner,
// each line's bytes of the rect outside its row's extent.
Value m_apply_mask(Value mask_value, Value rect) {
    WindowObject* w = window_of(self);
    RowMask mask(mask_value);
    WindowObject* owner = w->offscreen_owner;
    BytePixels image(owner ? owner->drawing_offscreen : nullptr);
    if (!image.bits) return no_value;
    RECT i = intersect_rect(intersect_rect(rect_from_value(rect), owner->bounds), image.area());
    for (int32_t y = i.top; y < i.bottom && y < mask.count(); ++y) {
        uint8_t* line = image.row(y);
        int32_t left = std::min<int32_t>(mask.left(y), i.right);
        for (int32_t x = i.left; x < left; ++x) line[x] = 255;
        int32_t right = std::max<int32_t>(mask.right(y), i.left - 1);
        for (int32_t x = i.right - 1; x > right; --x) line[x] = 255;
    }
    return no_value;
}

}  // namespace

void offscreens_module_init() {
    register_subr1("picture->offscreen", p_picture_to_offscreen);
    register_subr1("dispose-offscreen", p_dispose_offscreen);
    Value window = window_class();
    register_animate_rect_method(window);
    register_method1(window, "draw-offscreen", m_draw_offscreen);
    register_method1(window, "apply-line-art", m_apply_line_art);
    register_method1(window, "init-mask", m_init_mask);
    register_method2(window, "compute-mask", m_compute_mask);
    register_method2(window, "apply-mask", m_apply_mask);
}

}  // namespace tolvar
