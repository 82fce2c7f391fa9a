#include "ui/events/window_procedure.h"

#include "core/eval.h"
#include "core/send.h"
#include "ui/events/window_messages.h"
#include "library/native_links.h"
#include "ui/window/hit_testing.h"
#include "ui/events/painting.h"
#include "ui/window/mouse_capture.h"
#include "ui/window/show_hide.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"
#include "ui/window/window_destroy.h"
#include "ui/window/z_order.h"

namespace tolvar {

POINT click_point{0, 0};
POINT last_mouse_point{-1, -1};
bool in_mouse_down = false;
bool drag_may_start = false;
bool drag_in_progress = false;
bool double_clicked = false;
bool activation_enabled = true;
int32_t last_click_time = 0;

void attach_window_object(HWND hwnd, WindowObject* window) { SetPropA(hwnd, WINDOW_PROPERTY, window); }

WindowObject* window_object_of_hwnd(HWND hwnd) {
    return static_cast<WindowObject*>(GetPropA(hwnd, WINDOW_PROPERTY));
}

namespace {

// The window procedure's rows; a send may destroy the window, so each row
// that goes on after one finds the window again from its native window.
LRESULT dispatch_window_message(WNDPROC default_proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowObject* w = window_object_of_hwnd(hwnd);
    if (!w) return default_processing(default_proc, hwnd, message, wparam, lparam);
    switch (message) {
    case WM_SIZE:
        if (wparam == SIZE_MINIMIZED) break;
        GetClientRect(hwnd, &w->bounds);
        w->frame_rect = w->view_rect = w->bounds;
        tell(w, wsym.size_update, make_fixnum(w->previous_rect.right - w->previous_rect.left),
             make_fixnum(w->previous_rect.bottom - w->previous_rect.top));
        if ((w = window_object_of_hwnd(hwnd))) w->previous_rect = w->bounds;
        break;
    case WM_DESTROY:
        if (w != blotter_window) answer_native_destruction(hwnd, w);
        break;
    case WM_PAINT:
        // Views are painted by their system window.
        if (window_is_system_window(w)) w->handle_paint();
        else validate_paint(hwnd);
        return 0;
    case WM_CLOSE:
        if (close_message_keeps_window(w)) return 1;
        break;
    case WM_ERASEBKGND:
        // The painting erases.
        return 0;
    case WM_CHILDACTIVATE:
        // A windoid never becomes the active MDI child.
        if (w->floating) return 0;
        break;
    case WM_WINDOWPOSCHANGING: {
        WindowObject* parent = w->parent;
        if (w->floating || !parent || parent->modal_window == w) break;
        if (parent == blotter_window) sync_blotter_children();
        // A normal system window never rises above the windoids.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
        WindowObject* windoid = window_last_windoid(parent);
        if (windoid && !(pos->flags & SWP_NOZORDER) && pos->hwndInsertAfter == HWND_TOP) {
            pos->hwndInsertAfter = windoid->hwnd;
        }
        break;
    }
    case WM_WINDOWPOSCHANGED:
        if (window_is_system_window(w)) sync_blotter_children();
        break;
    case WM_NCACTIVATE: {
        LRESULT r = default_processing(default_proc, hwnd, message, wparam, lparam);
        // Windows has its answer whatever the deactivation does.
        try {
            if ((w = window_object_of_hwnd(hwnd)) && window_is_system_window(w)) {
                // Activation waits until the blotter's list follows the
                // new z-order; deactivation happens at once.
                if (wparam) PostMessageA(hwnd, WM_USER, wparam, lparam);
                else if (!w->floating && activation_enabled) deactivate_window_tree(w);
            }
        } catch (...) {
            defer_current_exception();
        }
        return r;
    }
    case WM_USER:
        sync_blotter_children();
        if (!w->floating && activation_enabled && blotter_window && w == window_front_child(blotter_window)) {
            activate_window_tree(w);
        }
        return 0;
    case WM_QUERYENDSESSION:
        return 1;
    case WM_GETMINMAXINFO:
        return size_limits_message(default_proc, hwnd, wparam, lparam);
    case WM_CHAR:
        return character_message(default_proc, hwnd, wparam, lparam);
    case WM_COMMAND:
        return command_message(default_proc, hwnd, wparam, lparam);
    case WM_HSCROLL:
    case WM_VSCROLL:
        return scroll_bar_message(hwnd, message, wparam, lparam);
    case WM_MOUSEMOVE:
    case WM_SYNTHETIC_MOUSE_MOVE:
        return mouse_move_message(hwnd, message, lparam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        return mouse_press_message(default_proc, hwnd, message, wparam, lparam);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        return mouse_release_message(default_proc, hwnd, message, wparam, lparam);
    case WM_MOUSEWHEEL:
        return wheel_message(hwnd, wparam);
    default:
        break;
    }
    return default_processing(default_proc, hwnd, message, wparam, lparam);
}

}  // namespace

LRESULT common_window_proc(WNDPROC default_proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // A window destroyed by what a message runs stays readable to the end.
    TreeWalk walk;
    return callback_entry<LRESULT>(0, [&] { return dispatch_window_message(default_proc, hwnd, message, wparam, lparam); });
}

LRESULT CALLBACK blotter_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return common_window_proc(DefMDIChildProcA, hwnd, message, wparam, lparam);
}

// A view's default is the plain one; an MDI child's, or a window not
// attached yet (created by WM_MDICREATE or CreateWindowExA), the MDI one
// only when it is an MDI child.
LRESULT CALLBACK tree_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowObject* w = window_object_of_hwnd(hwnd);
    bool mdi_child = w ? window_is_system_window(w) : (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
    return common_window_proc(mdi_child ? DefMDIChildProcA : DefWindowProcA, hwnd, message, wparam, lparam);
}

void activate_window_tree(WindowObject* window) {
    TreeWalk walk;
    if (!window->visible) return;
    if (!window->active) {
        window->active = 1;
        tell(window, wsym.activate);
    }
    // A child that its handler destroyed leaves the tree: the walk goes on
    // from the sibling that followed it.
    for (WindowObject *c = window->first_child, *next; c && window_alive(window); c = next) {
        next = c->next_sibling;
        activate_window_tree(c);
        if (window_alive(c)) next = c->next_sibling;
    }
}

void deactivate_window_tree(WindowObject* window) {
    TreeWalk walk;
    if (!window->visible || !window->active) return;
    window->active = 0;
    tell(window, wsym.deactivate);
    for (WindowObject *c = window->first_child, *next; c && window_alive(window); c = next) {
        next = c->next_sibling;
        deactivate_window_tree(c);
        if (window_alive(c)) next = c->next_sibling;
    }
    if (window_alive(window) && window == window_under_mouse && !window->closing && root_window) {
        POINT p = window_mouse_position(root_window);
        track_mouse(p.x, p.y, false);
    }
}

void sync_blotter_children() {
    WindowObject* blotter = blotter_window;
    HWND client = root_window ? root_window->hwnd : nullptr;
    if (!blotter || !client) return;
    WindowObject* last = nullptr;
    for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        WindowObject* w = window_object_of_hwnd(h);
        // The blotter's own window, and windows of another tree, are not
        // its children.
        if (!w || w->parent != blotter) continue;
        if (last) last->next_sibling = w;
        else blotter->first_child = w;
        last = w;
    }
    if (last) last->next_sibling = nullptr;
    else blotter->first_child = nullptr;
}

bool mouse_point_changed(int32_t x, int32_t y) { return x != last_mouse_point.x || y != last_mouse_point.y; }

bool is_double_click(const WindowObject* window) { return double_clicked && (!window || window == click_window); }

void set_window_under_mouse(WindowObject* window) {
    if (window == window_under_mouse) return;
    WindowObject* previous = window_under_mouse;
    window_under_mouse = window;
    if (previous) {
        end_mouse_press();
        if (object_opened(previous->language_object) && !previous->closing) tell(previous, wsym.exit_mouse);
    }
    // Unless exit-mouse destroyed it, or put another in its place.
    if (window && window == window_under_mouse) tell(window, wsym.enter_mouse);
}

void check_drag_start(WindowObject* window, int32_t x, int32_t y) {
    if (!drag_may_start) return;
    if (!is_true_value(tell(window, wsym.ready_mouse_drag, make_fixnum(x), make_fixnum(y)))) return;
    drag_in_progress = true;
    drag_may_start = false;
    if (window != click_window) return;
    if (!is_true_value(tell(window, wsym.get_draggable, make_fixnum(x), make_fixnum(y)))) return;
    if (window == click_window) {
        window->start_drag(static_cast<int16_t>(click_point.x), static_cast<int16_t>(click_point.y), false);
    }
}

void track_mouse(int32_t x, int32_t y, bool force) {
    // A release that never arrived ends the press.
    if (in_mouse_down && GetKeyState(VK_LBUTTON) >= 0) end_mouse_press();
    WindowObject* blotter = blotter_window;
    if (!blotter || !root_window) return;
    POINT q = map_point_between_windows(root_window, blotter, POINT{x, y});
    if (click_window) {
        POINT c = map_point_between_windows(blotter, click_window, q);
        check_drag_start(click_window, c.x, c.y);
    }
    if (!(blotter = blotter_window)) return;
    WindowObject* target = capture_window;
    if (!target && in_mouse_down) target = click_window ? click_window : blotter;
    if (!target) {
        target = window_hit_test(blotter, static_cast<int16_t>(q.x), static_cast<int16_t>(q.y));
        // Inactive windows get no moves; windoids always do.
        if (!target || (!target->active && !target->system_window->floating)) target = blotter;
    }
    q = map_point_between_windows(blotter, target, q);
    if (target == window_under_mouse && !mouse_point_changed(q.x, q.y) && !force) return;
    last_mouse_point = q;
    set_window_under_mouse(target);
    if (target != window_under_mouse || !object_opened(target->language_object)) return;
    tell(target, wsym.activate_cursor, make_fixnum(q.x), make_fixnum(q.y));
    if (window_under_mouse != target) return;
    if (!drag_in_progress) {
        tell(target, wsym.mouse_move_system, make_fixnum(q.x), make_fixnum(q.y));
    } else {
        tell(target, wsym.mouse_drag_system, make_fixnum(q.x), make_fixnum(q.y), make_fixnum(q.x - click_point.x),
             make_fixnum(q.y - click_point.y));
    }
}

}  // namespace tolvar
