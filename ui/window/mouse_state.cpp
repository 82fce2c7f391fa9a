#include "ui/window/mouse_state.h"

#include "core/eval.h"
#include "library/classes.h"
#include "library/native_links.h"
#include "ui/window/hit_testing.h"
#include "ui/window/mouse_capture.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

MouseState mouse;

bool mouse_point_changed(int32_t x, int32_t y) { return x != mouse.last_point.x || y != mouse.last_point.y; }

bool is_double_click(const WindowObject* window) {
    return mouse.double_clicked && (!window || window == mouse.click_window);
}

bool window_handles_mouse(WindowObject* w) {
    Value question = value_in_object_context(w->language_object, wsym.get_handles_mouse);
    if (is_true_value(question)) return is_true_value(send_to_object(w->language_object, question));
    return is_true_value(value_in_object_context(w->language_object, wsym.handles_mouse));
}

void set_window_under_mouse(WindowObject* window) {
    if (window == mouse.window_under) return;
    WindowObject* previous = mouse.window_under;
    mouse.window_under = window;
    if (previous) {
        end_mouse_press();
        if (object_opened(previous->language_object) && !previous->closing) tell(previous, wsym.exit_mouse);
    }
    // Unless exit-mouse destroyed it, or put another in its place.
    if (window && window == mouse.window_under) tell(window, wsym.enter_mouse);
}

void check_drag_start(WindowObject* window, int32_t x, int32_t y) {
    if (!mouse.drag_may_start) return;
    if (!is_true_value(tell(window, wsym.ready_mouse_drag, make_fixnum(x), make_fixnum(y)))) return;
    mouse.drag_in_progress = true;
    mouse.drag_may_start = false;
    if (window != mouse.click_window) return;
    if (!is_true_value(tell(window, wsym.get_draggable, make_fixnum(x), make_fixnum(y)))) return;
    if (window == mouse.click_window) {
        window->start_drag(static_cast<int16_t>(mouse.click_point.x), static_cast<int16_t>(mouse.click_point.y),
                           false);
    }
}

void track_mouse(int32_t x, int32_t y, bool force) {
    // A release that never arrived ends the press.
    if (mouse.pressed && GetKeyState(VK_LBUTTON) >= 0) end_mouse_press();
    WindowObject* blotter = blotter_window;
    if (!blotter || !root_window) return;
    POINT q = map_point_between_windows(root_window, blotter, POINT{x, y});
    if (mouse.click_window) {
        POINT c = map_point_between_windows(blotter, mouse.click_window, q);
        check_drag_start(mouse.click_window, c.x, c.y);
    }
    if (!(blotter = blotter_window)) return;
    WindowObject* target = mouse.capture_window;
    if (!target && mouse.pressed) target = mouse.click_window ? mouse.click_window : blotter;
    if (target) {
        q = map_point_between_windows(blotter, target, q);
    } else {
        WindowHit hit = hit_test_window(blotter, static_cast<int16_t>(q.x), static_cast<int16_t>(q.y));
        // Inactive windows get no moves; windoids always do.
        if (hit.window && (hit.window->active || hit.window->system_window->floating)) {
            target = hit.window;
            q = hit.point;
        } else {
            target = blotter;
        }
    }
    if (target == mouse.window_under && !mouse_point_changed(q.x, q.y) && !force) return;
    mouse.last_point = q;
    set_window_under_mouse(target);
    if (target != mouse.window_under || !object_opened(target->language_object)) return;
    tell(target, wsym.activate_cursor, make_fixnum(q.x), make_fixnum(q.y));
    if (mouse.window_under != target) return;
    if (!mouse.drag_in_progress) {
        tell(target, wsym.mouse_move_system, make_fixnum(q.x), make_fixnum(q.y));
    } else {
        tell(target, wsym.mouse_drag_system, make_fixnum(q.x), make_fixnum(q.y),
             make_fixnum(q.x - mouse.click_point.x), make_fixnum(q.y - mouse.click_point.y));
    }
}

}  // namespace tolvar
