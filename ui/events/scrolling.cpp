// The scrolling module: the pixel scroll of every window, the moving of
// pixels, the grow box, and the obj-window methods over them.
#include "ui/events/scrolling.h"

#include <cstdlib>
#include <initializer_list>

#include "core/current_object.h"
#include "core/eval.h"
#include "core/send.h"
#include "core/symbols.h"
#include "graphics/colours.h"
#include "graphics/current_port.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "ui/modules.h"
#include "ui/window/invalidation.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_port.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

Value sym_start_scroll = nil;
Value sym_end_scroll = nil;

int64_t magnitude(int32_t d) { return std::llabs(static_cast<int64_t>(d)); }

// The pixels may be moved: the window draws to the screen and owns its
// background, and the move leaves part of the view in place.
bool moves_pixels(const WindowObject* w, int32_t dx, int32_t dy, bool copy) {
    return w->drawing && copy && !w->offscreen_owner && (w->erase || w->opaque) &&
           magnitude(dx) < w->view_rect.right - w->view_rect.left &&
           magnitude(dy) < w->view_rect.bottom - w->view_rect.top;
}

}  // namespace

// The hooks and the children's position-update run language code, which
// may destroy the window or a child: a destroyed one is left alone.
void WindowObject::pixel_scroll(int32_t dx, int32_t dy, bool copy) {
    if (dx == 0 && dy == 0) return;
    TreeWalk walk;
    scroll_h = scroll_h_after(scroll_h, dx);
    scroll_v = scroll_v_after(scroll_v, dy);
    send_to_object(language_object, sym_start_scroll);
    if (!window_alive(this)) return;
    if (offscreen_owner) offscreen_owner->full_copy_pending = 1;
    if (moves_pixels(this, dx, dy, copy)) {
        scroll_window_bits(this, -dx, -dy, view_rect, true);
    } else {
        InvalRect(this, view_rect, true);
    }
    if (!scroll_children(this, dx, dy)) return;
    send_to_object(language_object, sym_end_scroll);
    if (window_alive(this) && drawing && copy && window_is_user_visible(this) && system_window->hwnd) {
        windows_call([&] { UpdateWindow(system_window->hwnd); });
    }
}

void notify_adjust_scroll(WindowObject* w) {
    if (w->drawing) send_to_object(w->language_object, wsym.adjust_scroll);
}

void scroll_window_bits(WindowObject* w, int32_t dx, int32_t dy, const RECT& rect, bool invalidate) {
    WindowObject* system = w->system_window ? w->system_window : w;
    HWND hwnd = system->hwnd;
    if (!hwnd) return;
    if (invalidate) add_to_update_rects(w, rect, true, nullptr);
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    if (invalidate) {
        int kind = GetUpdateRgn(hwnd, uncovered, FALSE);
        if (kind != NULLREGION && kind != ERROR) {
            OffsetRgn(uncovered, dx, dy);
            invalidate_system_window_region(hwnd, uncovered);
        }
    }
    RECT r = map_rect_between_windows(w, system, rect);
    {
        WindowFocus focus(system);
        HDC dc = current_port.dc;
        HBRUSH brush = CreateSolidBrush(rgb_color_to_colorref(w->color));
        int previous_mode = dc ? SetROP2(dc, R2_COPYPEN) : 0;
        ScrollWindowEx(hwnd, dx, dy, &r, &r, uncovered, nullptr, 0);
        if (dc) FillRgn(dc, uncovered, brush);
        if (invalidate) invalidate_system_window_region(hwnd, uncovered);
        if (dc) SetROP2(dc, previous_mode);
        DeleteObject(brush);
    }
    DeleteObject(uncovered);
}

void scroll_child_position(WindowObject* child, int32_t dx, int32_t dy) {
    if (!child->scrolls) return;
    POINT p = child->get_position();
    child->set_position(p.x - dx, p.y - dy);
}

bool scroll_children(WindowObject* w, int32_t dx, int32_t dy) {
    for (WindowObject* c = w->first_child; c;) {
        WindowObject* next = c->next_sibling;
        if (window_alive(c)) scroll_child_position(c, dx, dy);
        if (!window_alive(w)) return false;
        if (window_alive(c)) next = c->next_sibling;
        c = next;
    }
    return true;
}

void scroll_dc(HDC dc, int32_t dx, int32_t dy, const RECT& rect) { ScrollDC(dc, dx, dy, &rect, &rect, nullptr, nullptr); }

void draw_grow_icon(WindowObject* w) {
    RGBColor saved = w->GetForeColor();
    w->RGBForeColor(colorref_to_rgb_color(GetSysColor(COLOR_BTNFACE)));
    w->PaintRect(w->bounds);
    auto ridges = [w](int colour, std::initializer_list<int16_t> starts) {
        w->RGBForeColor(colorref_to_rgb_color(GetSysColor(colour)));
        for (int16_t a : starts) {
            w->MoveTo(a, 14);
            w->LineTo(14, a);
        }
    };
    ridges(COLOR_BTNSHADOW, {4, 5, 8, 9, 12, 13});
    ridges(COLOR_BTNHIGHLIGHT, {3, 7, 11});
    w->RGBForeColor(saved);
}

namespace {

// The methods: fixnum arguments, taken without a type check.
Value m_scroll(Value dx, Value dy, Value copy) {
    window_of(self)->scroll(fixnum_payload(dx), fixnum_payload(dy), is_true_value(copy));
    return no_value;
}

Value m_pixel_scroll(Value dx, Value dy) {
    window_of(self)->pixel_scroll(fixnum_payload(dx), fixnum_payload(dy), true);
    return no_value;
}

Value m_get_scroll_h() { return make_fixnum(window_of(self)->scroll_h); }
Value m_get_scroll_v() { return long_to_value(window_of(self)->scroll_v); }

Value m_start_scroll() {
    window_of(self)->start_scroll();
    return no_value;
}

Value m_end_scroll() {
    window_of(self)->end_scroll();
    return no_value;
}

Value m_line_width() { return make_fixnum(window_of(self)->line_width()); }
Value m_line_height() { return make_fixnum(window_of(self)->line_height()); }
Value m_page_width() { return long_to_value(window_of(self)->page_width()); }
Value m_page_height() { return long_to_value(window_of(self)->page_height()); }

// The next presentation of the offscreen owner copies it plainly.
Value m_use_copy_bits() {
    WindowObject* w = window_of(self);
    if (w->offscreen_owner) w->offscreen_owner->full_copy_pending = 1;
    return no_value;
}

Value m_draw_grow_icon() {
    draw_grow_icon(window_of(self));
    return no_value;
}

// An image draws its scroll bars itself.
Value m_draw_scroll_part(Value, Value) {
    window_of(self);
    return no_value;
}

Value m_draw_scroll_background() {
    window_of(self);
    return no_value;
}

}  // namespace

void scrolling_module_init() {
    define_global("adjust-scroll", no_value);
    sym_start_scroll = define_global("start-scroll", no_value);
    sym_end_scroll = define_global("end-scroll", no_value);
    Value c = window_class();
    register_method3(c, "scroll", m_scroll);
    register_method2(c, "pixel-scroll", m_pixel_scroll);
    register_method0(c, "get-scroll-h", m_get_scroll_h);
    register_method0(c, "get-scroll-v", m_get_scroll_v);
    register_method0(c, "start-scroll", m_start_scroll);
    register_method0(c, "end-scroll", m_end_scroll);
    register_method0(c, "line-width", m_line_width);
    register_method0(c, "line-height", m_line_height);
    register_method0(c, "page-width", m_page_width);
    register_method0(c, "page-height", m_page_height);
    register_method0(c, "use-copy-bits", m_use_copy_bits);
    register_method0(c, "draw-grow-icon", m_draw_grow_icon);
    register_method2(c, "draw-scroll-arrow", m_draw_scroll_part);
    register_method2(c, "draw-scroll-thumb", m_draw_scroll_part);
    register_method0(c, "draw-scroll-background", m_draw_scroll_background);
}

}  // namespace tolvar
