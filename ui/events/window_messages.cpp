#include "ui/events/window_messages.h"

#include "core/symbols.h"
#include "graphics/cursors.h"
#include "graphics/private_messages.h"
#include "library/native_links.h"
#include "ui/events/message_symbols.h"
#include "ui/window/hit_testing.h"
#include "ui/window/mouse_capture.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

POINT message_point(LPARAM lparam) {
    return POINT{static_cast<int16_t>(LOWORD(lparam)), static_cast<int16_t>(HIWORD(lparam))};
}

// A point of one native window in another's client coordinates.
POINT between(HWND from, HWND to, POINT p) {
    if (from != to && from && to) MapWindowPoints(from, to, &p, 1);
    return p;
}

Value fixnum_of(int32_t n) { return make_fixnum(static_cast<int16_t>(n)); }

// An answer taken as a signed 16-bit number; anything but an integer
// counts as 0.
int32_t short_answer(Value v) { return is_fixnum(v) ? static_cast<int16_t>(v & 0xFFFF) : 0; }

// A rect value of four integers.
bool rect_of_integers(Value v, RECT& r) {
    LONG* fields[] = {&r.left, &r.top, &r.right, &r.bottom};
    for (LONG* f : fields) {
        if (!is_pair(v) || !is_fixnum(car(v))) return false;
        *f = fixnum_payload(car(v));
        v = cdr(v);
    }
    return v == nil;
}

}  // namespace

LRESULT size_limits_message(WNDPROC default_proc, HWND hwnd, WPARAM wparam, LPARAM lparam) {
    Value limits = tell(window_object_of_hwnd(hwnd), msym.grow_rect_limits);
    if (!window_object_of_hwnd(hwnd)) return 0;
    RECT r;
    if (rect_of_integers(limits, r)) {
        RECT outer, client;
        GetWindowRect(hwnd, &outer);
        GetClientRect(hwnd, &client);
        LONG dw = (outer.right - outer.left) - (client.right - client.left);
        LONG dh = (outer.bottom - outer.top) - (client.bottom - client.top);
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize = POINT{r.left + dw, r.top + dh};
        info->ptMaxTrackSize = POINT{r.right + dw, r.bottom + dh};
    }
    return default_processing(default_proc, hwnd, WM_GETMINMAXINFO, wparam, lparam);
}

LRESULT character_message(WNDPROC default_proc, HWND hwnd, WPARAM wparam, LPARAM lparam) {
    mouse.double_clicked = false;
    if (focus_window) tell(focus_window, msym.key_down, fixnum_of(static_cast<int32_t>(wparam)));
    if (!window_object_of_hwnd(hwnd)) return 0;
    return default_processing(default_proc, hwnd, WM_CHAR, wparam, lparam);
}

LRESULT command_message(WNDPROC default_proc, HWND hwnd, WPARAM wparam, LPARAM lparam) {
    mouse.double_clicked = false;
    HWND control_hwnd = reinterpret_cast<HWND>(lparam);
    if (WindowObject* control = control_hwnd ? window_object_of_hwnd(control_hwnd) : nullptr) {
        end_mouse_press();
        show_watch_cursor();
        tell(control, msym.select, nil);
        if (!window_object_of_hwnd(hwnd)) return 0;
    }
    return default_processing(default_proc, hwnd, WM_COMMAND, wparam, lparam);
}

LRESULT scroll_bar_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    bool across = message == WM_HSCROLL;
    HWND bar = reinterpret_cast<HWND>(lparam);
    Value line = across ? msym.line_width : msym.line_height;
    Value page = across ? msym.page_width : msym.page_height;
    WindowObject* w = window_object_of_hwnd(hwnd);
    int32_t d = 0;
    switch (LOWORD(wparam)) {
    case SB_LINEUP: d = -short_answer(tell(w, line)); break;
    case SB_LINEDOWN: d = short_answer(tell(w, line)); break;
    case SB_PAGEUP: d = -short_answer(tell(w, page)); break;
    case SB_PAGEDOWN: d = short_answer(tell(w, page)); break;
    case SB_THUMBPOSITION: d = HIWORD(wparam) - GetScrollPos(bar, SB_CTL); break;
    case SB_ENDSCROLL: tell(w, msym.end_scroll); break;
    default: break;
    }
    if (d == 0 || !(w = window_object_of_hwnd(hwnd))) return 0;
    int position = GetScrollPos(bar, SB_CTL);
    int low = 0, high = 0;
    GetScrollRange(bar, SB_CTL, &low, &high);
    if (position + d > high) d = high - position;
    else if (position + d < low) d = low - position;
    if (d == 0) return 0;
    SetScrollPos(bar, SB_CTL, position + d, TRUE);
    tell(w, msym.scroll, fixnum_of(across ? d : 0), fixnum_of(across ? 0 : d));
    return 0;
}

LRESULT wheel_message(HWND hwnd, WPARAM wparam) {
    int32_t delta = static_cast<int16_t>(HIWORD(wparam));
    tell(window_object_of_hwnd(hwnd), msym.scroll_window, make_fixnum(0), fixnum_of(-delta), sym_t);
    return 0;
}

LRESULT mouse_move_message(HWND hwnd, UINT message, LPARAM lparam) {
    bool synthetic = message == WM_SYNTHETIC_MOUSE_MOVE;
    POINT p = message_point(lparam);
    if (synthetic) {
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
    }
    p = map_point_between_windows(window_object_of_hwnd(hwnd), root_window, p);
    track_mouse(p.x, p.y, synthetic);
    return 0;
}

LRESULT mouse_press_message(WNDPROC default_proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowObject* w = window_object_of_hwnd(hwnd);
    POINT p = message_point(lparam);
    // The window the press is for: the capture's, else the deepest under
    // the point in the system window, else the blotter.
    WindowObject* target = mouse.capture_window;
    WindowHit hit{nullptr, POINT{0, 0}};
    if (!target && w->system_window) {
        POINT q = map_point_between_windows(w, w->system_window, p);
        hit = hit_test_window(w->system_window, static_cast<int16_t>(q.x), static_cast<int16_t>(q.y));
        if (!window_object_of_hwnd(hwnd)) return 0;
        target = hit.window;
    }
    if (!target) target = blotter_window;
    if (!target) return default_processing(default_proc, hwnd, message, wparam, lparam);
    HWND target_hwnd = target->hwnd;
    // While a modal window is up, a press elsewhere is its to swallow.
    WindowObject* modal = blotter_window ? blotter_window->modal_window : nullptr;
    if (modal && modal != target->system_window) {
        POINT m = map_point_between_windows(w, modal, p);
        Value answer = tell(modal, msym.out_of_modal, fixnum_of(m.x), fixnum_of(m.y));
        if (is_true_value(answer) || !window_object_of_hwnd(hwnd)) return 0;
        if (!(target = window_object_of_hwnd(target_hwnd))) return 0;
    }
    if (target == blotter_window) return default_processing(default_proc, hwnd, message, wparam, lparam);
    set_window_under_mouse(target);
    if (!(target = window_object_of_hwnd(target_hwnd))) return 0;
    if (!target->is_movie() && target->system_window && target->system_window->hwnd) {
        SetCapture(target->system_window->hwnd);
    }
    mouse.click_window = target;
    mouse.click_point = target == hit.window ? hit.point : between(hwnd, target_hwnd, p);
    mouse.last_point = mouse.click_point;
    mouse.drag_may_start = true;
    mouse.double_clicked = target->can_double_click && message == WM_LBUTTONDBLCLK;
    mouse.pressed = true;
    check_drag_start(target, mouse.click_point.x, mouse.click_point.y);
    if (!(target = window_object_of_hwnd(target_hwnd))) return 0;
    bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
    tell(target, right ? msym.right_mouse_down : msym.mouse_down_system, fixnum_of(mouse.click_point.x),
         fixnum_of(mouse.click_point.y));
    return 0;
}

LRESULT mouse_release_message(WNDPROC default_proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!mouse.pressed) {
        end_mouse_press();
        return default_processing(default_proc, hwnd, message, wparam, lparam);
    }
    WindowObject* target = mouse.capture_window ? mouse.capture_window : mouse.click_window;
    HWND target_hwnd = target ? target->hwnd : nullptr;
    end_mouse_press();
    if (!target) return default_processing(default_proc, hwnd, message, wparam, lparam);
    // The end of a drag runs language code too.
    if (window_object_of_hwnd(target_hwnd) != target) return 0;
    POINT p = between(hwnd, target_hwnd, message_point(lparam));
    tell(target, msym.mouse_up_system, fixnum_of(p.x), fixnum_of(p.y));
    return 0;
}

}  // namespace tolvar
