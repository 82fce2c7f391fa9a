// The obj-window methods that call one operation and answer no value, with
// the grow outline's three. The methods over activation, the mouse press,
// position-update and size-update, showing, closing and destruction,
// painting and the look are registered beside their operations.
#include "core/current_object.h"
#include "graphics/geometry.h"
#include "library/classes.h"
#include "ui/window/grow_outline.h"
#include "ui/window/window_methods.h"
#include "ui/window/window_object.h"
#include "ui/window/z_order.h"

namespace tolvar {

namespace {

template <void (WindowObject::*Operation)()>
Value operation() {
    (window_of(self)->*Operation)();
    return no_value;
}

template <void (WindowObject::*Operation)(int16_t, int16_t)>
Value operation_at(Value x, Value y) {
    (window_of(self)->*Operation)(short_coordinate(x), short_coordinate(y));
    return no_value;
}

template <void (WindowObject::*Operation)(Value)>
Value operation_with(Value v) {
    (window_of(self)->*Operation)(v);
    return no_value;
}

template <void (*Restack)(WindowObject*)>
Value restack() {
    Restack(window_of(self));
    return no_value;
}

Value m_key_down(Value code) {
    window_of(self)->key_down(static_cast<int16_t>(code & 0xFF));
    return no_value;
}

Value m_send_behind(Value other) {
    WindowObject* w = window_of(self);
    window_send_behind(w, window_of(other));
    return no_value;
}

// (grow-setup origin corner offset mode size-limits pin-rect)
Value m_grow_setup(Value origin, Value corner, Value offset, Value mode, Value limits, Value pin) {
    WindowObject* w = window_of(self);
    return grow_setup(w, point_from_value(origin), point_from_value(corner), point_from_value(offset),
                      short_coordinate(mode), rect_from_value(limits), rect_from_value(pin));
}

Value m_grow_action(Value state, Value point) {
    WindowObject* w = window_of(self);
    grow_action(w, state, point_from_value(point));
    return no_value;
}

// The point is not read.
Value m_grow_terminate(Value state, Value) {
    WindowObject* w = window_of(self);
    return rect_to_value(grow_terminate(w, state));
}

}  // namespace

void register_window_operation_methods(Value c) {
    register_method0(c, "activate-focus", operation<&WindowObject::activate_focus>);
    register_method0(c, "deactivate-focus", operation<&WindowObject::deactivate_focus>);
    register_method0(c, "cut", operation<&WindowObject::cut>);
    register_method0(c, "copy", operation<&WindowObject::copy>);
    register_method0(c, "paste", operation<&WindowObject::paste>);
    register_method0(c, "clear", operation<&WindowObject::clear>);
    register_method0(c, "select-all", operation<&WindowObject::select_all>);
    register_method0(c, "capture-mouse", operation<&WindowObject::capture_mouse>);
    register_method0(c, "release-mouse", operation<&WindowObject::release_mouse>);
    register_method0(c, "release-drag", operation<&WindowObject::release_drag>);
    register_method2(c, "mouse-up", operation_at<&WindowObject::mouse_up>);
    register_method2(c, "mouse-move", operation_at<&WindowObject::mouse_move>);
    register_method2(c, "mouse-drag", operation_at<&WindowObject::mouse_drag>);
    register_method2(c, "mouse-select", operation_at<&WindowObject::mouse_select>);
    register_method1(c, "key-down", m_key_down);
    register_method1(c, "set-content", operation_with<&WindowObject::set_content>);
    register_method1(c, "set-selection", operation_with<&WindowObject::set_selection>);
    register_method1(c, "set-click-zone", operation_with<&WindowObject::set_click_zone>);
    register_method1(c, "load-from-pathname", operation_with<&WindowObject::load_from_pathname>);
    register_method0(c, "bring-forward", restack<window_bring_forward>);
    register_method0(c, "bring-to-front", restack<window_bring_to_front>);
    register_method0(c, "send-backward", restack<window_send_backward>);
    register_method0(c, "send-to-back", restack<window_send_to_back>);
    register_method1(c, "send-behind", m_send_behind);
    register_method6(c, "grow-setup", m_grow_setup);
    register_method2(c, "grow-action", m_grow_action);
    register_method2(c, "grow-terminate", m_grow_terminate);
}

}  // namespace tolvar
