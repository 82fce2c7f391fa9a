// The methods of obj-window: each takes self's WindowObject (window_of,
// error 2 when self is not opened) and calls one of its operations,
// converting the arguments and the answer. Through the virtual operations
// a method does the right thing for every control, and an image class
// that overrides a selector the window procedure sends can call the
// native behaviour back through the method.
//
// The conventions: coordinates given as two arguments (x y) are integers
// whose low 16 bits are taken, signed; where a point is also accepted, a
// point value (v . h) first with nil (or nothing) second stands for them.
// A flag argument is true unless nil or no value, a flag answer t or nil;
// a window answer is a language object or nil; procedures answer no
// value; a key selects the part of a rectangle answer (rect_select).
#pragma once

#include <cstdint>

#include "core/current_object.h"
#include "core/registration.h"
#include "core/value.h"
#include "ui/window/window_object.h"

namespace tolvar {

// A flag of self's native part, Of(self), as a getter method (t or nil)
// and a setter method (true unless nil or no value; answers no value):
// every flag method that does no more, of windows and of controls.
template <typename Native, Native* (*Of)(Value), uint8_t Native::*Flag>
Value get_flag_method() {
    return truth(Of(self)->*Flag != 0);
}
template <typename Native, Native* (*Of)(Value), uint8_t Native::*Flag>
Value set_flag_method(Value on) {
    Of(self)->*Flag = is_true_value(on);
    return no_value;
}
// The pair on self's WindowObject.
template <uint8_t WindowObject::*Flag>
inline constexpr Value (*get_window_flag)() = get_flag_method<WindowObject, window_of, Flag>;
template <uint8_t WindowObject::*Flag>
inline constexpr Value (*set_window_flag)(Value) = set_flag_method<WindowObject, window_of, Flag>;

// The operations that answer nothing: the hooks, the mouse and keys, the
// clipboard verbs, capture and dragging, the z-order and the grow outline.
void register_window_operation_methods(Value window_class);
// The flags, the effect and click zone, position and size, the font, zoom
// and the transfer mode.
void register_window_state_methods(Value window_class);
// The rectangles, the region, points in the window, translation between
// windows and the native window.
void register_window_geometry_methods(Value window_class);
// The windows a window answers: its relatives in the tree, the windows by
// name, the children, the key window, the modal and the capture windows.
void register_window_relation_methods(Value window_class);

}  // namespace tolvar
