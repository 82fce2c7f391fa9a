#include "ui/window/window_appearance.h"

#include <string>

#include "core/current_object.h"
#include "core/eval.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "graphics/dc_objects.h"
#include "graphics/geometry.h"
#include "graphics/patterns.h"
#include "library/classes.h"
#include "ui/window/invalidation.h"
#include "ui/window/symbolic_conversions.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_methods.h"
#include "ui/window/window_port.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

Value title_update_symbol = nil;

constexpr RGBColor OUTLINE{0, 0, 0};
constexpr RGBColor LIGHT{65535, 65535, 65535};
constexpr RGBColor SHADOW{35000, 35000, 35000};

void line(WindowObject* w, int32_t h0, int32_t v0, int32_t h1, int32_t v1) {
    w->MoveTo(static_cast<int16_t>(h0), static_cast<int16_t>(v0));
    w->LineTo(static_cast<int16_t>(h1), static_cast<int16_t>(v1));
}

// Two strokes through three points.
void corner(WindowObject* w, int32_t h0, int32_t v0, int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
    line(w, h0, v0, h1, v1);
    w->LineTo(static_cast<int16_t>(h2), static_cast<int16_t>(v2));
}

void invalidate_window(WindowObject* w) { InvalRect(w, w->bounds, true); }

}  // namespace

void window_draw_frame(WindowObject* w) {
    w->PenSize(window_frame_width(w));
    Value zone = w->click_zone;
    HDC dc = current_port.dc;
    if (zone == nil) {
        if (dc) {
            Selected brush(dc, GetStockObject(NULL_BRUSH));
            Rop2 mode(dc, R2_COPYPEN);
            const RECT& r = w->frame_rect;
            if (r.top + 2 < r.bottom) Rectangle(dc, r.left, r.top, r.right, r.bottom);
            else if (black_pattern) FrameRect(dc, &r, black_pattern->brush);
        }
    } else if (is_pair(zone) && is_fixnum(car(zone))) {
        w->FrameOval(rect_from_value(zone));
    } else if (is_pair(zone) && is_pair(cdr(zone)) && is_fixnum(car(cdr(zone)))) {
        POINT from = point_from_value(car(zone)), to = point_from_value(cdr(zone));
        line(w, from.x, from.y, to.x, to.y);
    } else {
        w->FramePoly(zone);
    }
    w->PenSize(1);
}

// The outline with its corners cut, the default ring inside it, then the
// bevels from inset i: light on the top and left, shadow on the right and
// bottom, each a second line further in when thick (the light one only
// with thick-top-left too).
void WindowObject::draw_push_button(bool pressed, bool thick, bool thick_top_left, bool is_default) {
    POINT size = get_size();
    int32_t w = size.x, h = size.y;
    RGBColor found = fore_color;
    int16_t pen_width = static_cast<int16_t>(pen.lopnWidth.x);
    if (pen_width != 1) PenSize(1);
    RGBColor light = pressed ? SHADOW : LIGHT, shadow = pressed ? LIGHT : SHADOW;
    RGBForeColor(OUTLINE);
    line(this, 1, 0, w - 2, 0);
    line(this, w - 1, 1, w - 1, h - 2);
    line(this, 0, 1, 0, h - 2);
    line(this, 1, h - 1, w - 2, h - 1);
    int32_t i = 1;
    if (is_default) {
        corner(this, 1, 1, w - 2, 1, w - 2, h - 2);
        LineTo(1, static_cast<int16_t>(h - 2));
        LineTo(1, 1);
        i = 2;
    }
    RGBForeColor(light);
    corner(this, w - 1 - i, i, i, i, i, h - 1 - i);
    if (thick && thick_top_left) corner(this, w - 2 - i, i + 1, i + 1, i + 1, i + 1, h - 2 - i);
    RGBForeColor(shadow);
    corner(this, w - 1 - i, i, w - 1 - i, h - 1 - i, i, h - 1 - i);
    if (thick) corner(this, w - 2 - i, i + 1, w - 2 - i, h - 2 - i, i + 1, h - 2 - i);
    if (pen_width != 1) PenSize(pen_width);
    RGBForeColor(found);
}

void WindowObject::set_title(Value new_title, int update) {
    RootedValue old(get_title());
    title = new_title;
    send_to_object(language_object, title_update_symbol, Value(old));
    if (!window_alive(this)) return;
    if (window_is_system_window(this)) {
        if (!hwnd) return;
        Value resolved = get_title();
        SetWindowTextA(hwnd, is_string(resolved) ? string_chars(resolved) : "");
    } else if (update) {
        InvalRect(this, view_rect, true);
    }
}

void WindowObject::set_font(const FontRecord& record) {
    window_font = record;
    invalidate_window(this);
}

void window_set_color(WindowObject* w, const RGBColor& c) {
    if (c == w->color) return;
    w->color = c;
    invalidate_window(w);
}

void window_set_fore_color(WindowObject* w, const RGBColor& c) {
    w->window_fore_color = c;
    invalidate_window(w);
}

RGBColor window_get_pixel(WindowObject* w, int16_t x, int16_t y) {
    COLORREF c;
    {
        WindowFocus focus(w);
        c = current_port.dc ? GetPixel(current_port.dc, x, y) : CLR_INVALID;
    }
    return RGBColor{static_cast<uint16_t>(GetRValue(c) << 8), static_cast<uint16_t>(GetGValue(c) << 8),
                    static_cast<uint16_t>(GetBValue(c) << 8)};
}

namespace {

Value m_paint() {
    window_of(self)->paint();
    return no_value;
}

Value m_title_update(Value old_title) {
    window_of(self)->title_update(old_title);
    return no_value;
}

Value m_draw_frame() {
    window_draw_frame(window_of(self));
    return no_value;
}

Value m_draw_push_button(Value pressed, Value thick, Value thick_top_left, Value is_default) {
    window_of(self)->draw_push_button(is_true_value(pressed), is_true_value(thick), is_true_value(thick_top_left),
                                      is_true_value(is_default));
    return no_value;
}

Value m_get_pixel(Value x, Value y) {
    WindowObject* w = window_of(self);
    POINT p = point_arguments(x, y);
    return rgb_color_to_value(window_get_pixel(w, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)));
}

Value m_get_color() { return rgb_color_to_value(window_of(self)->color); }
Value m_get_color_fore() { return rgb_color_to_value(window_of(self)->window_fore_color); }

Value m_set_color(Value c) {
    WindowObject* w = window_of(self);
    window_set_color(w, symbolic_color(c, wsym.color_ref));
    return no_value;
}

Value m_set_color_fore(Value c) {
    WindowObject* w = window_of(self);
    window_set_fore_color(w, symbolic_color(c, wsym.color_fore_ref));
    return no_value;
}

Value m_set_font(Value spec) {
    WindowObject* w = window_of(self);
    w->set_font(symbolic_font(spec));
    return no_value;
}

// The flags whose setters also invalidate the window.
template <uint8_t WindowObject::*Flag>
Value m_set_look_flag(Value on) {
    WindowObject* w = window_of(self);
    w->*Flag = is_true_value(on);
    invalidate_window(w);
    return no_value;
}

}  // namespace

void register_window_appearance_methods(Value window_class) {
    title_update_symbol = define_global("title-update", no_value);
    register_method0(window_class, "paint", m_paint);
    register_method1(window_class, "title-update", m_title_update);
    register_method0(window_class, "draw-frame", m_draw_frame);
    register_method4(window_class, "draw-push-button", m_draw_push_button);
    register_method2(window_class, "get-pixel", m_get_pixel);
    register_method0(window_class, "get-color", m_get_color);
    register_method0(window_class, "get-color-fore", m_get_color_fore);
    register_method1(window_class, "set-color", m_set_color);
    register_method1(window_class, "set-color-fore", m_set_color_fore);
    register_method1(window_class, "set-font", m_set_font);
    register_method1(window_class, "set-frame?", m_set_look_flag<&WindowObject::frame>);
    register_method1(window_class, "set-erase?", m_set_look_flag<&WindowObject::erase>);
    register_method1(window_class, "set-opaque?", m_set_look_flag<&WindowObject::opaque>);
    register_method0(window_class, "get-frame?", get_window_flag<&WindowObject::frame>);
    register_method0(window_class, "get-erase?", get_window_flag<&WindowObject::erase>);
    register_method0(window_class, "get-opaque?", get_window_flag<&WindowObject::opaque>);
}

}  // namespace tolvar
