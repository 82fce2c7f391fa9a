// The obj-window methods over a window's state: its flags, effect and
// click zone, content and selection, position and size, font, zoom and
// transfer mode. The flags and colours that change the look, the font's
// setter, showing and the offscreen chain have their methods beside their
// operations.
#include "core/current_object.h"
#include "graphics/fonts.h"
#include "graphics/geometry.h"
#include "library/classes.h"
#include "ui/window/symbolic_conversions.h"
#include "ui/window/view_offscreens.h"
#include "ui/window/window_methods.h"
#include "ui/window/window_object.h"

namespace tolvar {

namespace {

template <Value WindowObject::*Field>
Value field() {
    return window_of(self)->*Field;
}

Value m_get_content() { return window_of(self)->get_content(); }
Value m_get_selection() { return window_of(self)->get_selection(); }
Value m_right_mouse_down(Value, Value) { return nil; }

Value m_closable() {
    WindowObject* w = window_of(self);
    return truth(w->hwnd && (GetWindowLongA(w->hwnd, GWL_STYLE) & WS_SYSMENU));
}

Value m_set_effect(Value effect) {
    window_of(self)->effect = effect;
    return no_value;
}

Value m_get_position() { return point_to_value(window_of(self)->get_position()); }

Value m_set_position(Value position) {
    WindowObject* w = window_of(self);
    POINT size = w->get_size();
    POINT p = symbolic_position(position, size.x, size.y, 2);
    w->set_position(p.x, p.y);
    return no_value;
}

// (height . width), as a point value is (vertical . horizontal).
Value m_get_size() { return point_to_value(window_of(self)->get_size()); }
Value m_get_size_x() { return make_fixnum(window_of(self)->get_size().x); }
Value m_get_size_y() { return make_fixnum(window_of(self)->get_size().y); }

Value m_set_size(Value size) {
    WindowObject* w = window_of(self);
    POINT s = symbolic_size(size);
    w->set_size(s.x, s.y);
    return no_value;
}

Value m_get_font() { return font_record_to_spec(window_of(self)->window_font); }


Value m_get_zoom_factor() { return make_fixnum(window_of(self)->zoom_factor); }

Value m_get_transfer_mode() { return long_to_value(static_cast<int32_t>(window_of(self)->get_transfer_mode())); }

Value m_set_transfer_mode(Value mode) {
    WindowObject* w = window_of(self);
    set_view_transfer_mode(w, static_cast<uint32_t>(value_to_long(mode)));
    return no_value;
}

}  // namespace

void register_window_state_methods(Value c) {
    register_method0(c, "get-content", m_get_content);
    register_method0(c, "get-selection", m_get_selection);
    register_method2(c, "right-mouse-down", m_right_mouse_down);
    register_method0(c, "closable?", m_closable);
    register_method0(c, "get-scroll?", get_window_flag<&WindowObject::scrolls>);
    register_method0(c, "get-edit?", get_window_flag<&WindowObject::edit>);
    register_method0(c, "get-was-visible?", get_window_flag<&WindowObject::was_visible>);
    register_method0(c, "get-floating?", get_window_flag<&WindowObject::floating>);
    register_method0(c, "get-can-double-click?", get_window_flag<&WindowObject::can_double_click>);
    register_method0(c, "active-window?", get_window_flag<&WindowObject::active>);
    register_method1(c, "set-scroll?", set_window_flag<&WindowObject::scrolls>);
    register_method1(c, "set-edit?", set_window_flag<&WindowObject::edit>);
    register_method1(c, "set-was-visible?", set_window_flag<&WindowObject::was_visible>);
    register_method1(c, "set-can-double-click?", set_window_flag<&WindowObject::can_double_click>);
    register_method0(c, "get-effect", field<&WindowObject::effect>);
    register_method0(c, "get-click-zone", field<&WindowObject::click_zone>);
    register_method1(c, "set-effect", m_set_effect);
    register_method0(c, "get-position", m_get_position);
    register_method1(c, "set-position", m_set_position);
    register_method0(c, "get-size", m_get_size);
    register_method0(c, "get-size-x", m_get_size_x);
    register_method0(c, "get-size-y", m_get_size_y);
    register_method1(c, "set-size", m_set_size);
    register_method0(c, "get-font", m_get_font);
    register_method0(c, "get-zoom-factor", m_get_zoom_factor);
    register_method0(c, "get-transfer-mode", m_get_transfer_mode);
    register_method1(c, "set-transfer-mode", m_set_transfer_mode);
}

}  // namespace tolvar
