// The event module: the selectors the window procedures send, the globals
// Appl and InQuit?, the window classes, the event primitives (the state of
// the mouse and the focus, the image's own pump, the events-off depth and
// the flushes) and the two obj-window methods over the pop-up menu and the
// offscreen updates.
#include <windows.h>

#include "core/current_object.h"
#include "core/eval.h"
#include "core/event_poll.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "graphics/geometry.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "ui/events/event_pump.h"
#include "ui/events/frame_window.h"
#include "ui/events/menu_commands.h"
#include "ui/events/message_symbols.h"
#include "ui/events/painting.h"
#include "ui/modules.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/mouse_capture.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

// Interned with no value, so that the image's own definitions win.
const char* const event_selectors[] = {
    "paint", "edit-paint", "after-paint", "mouse-down-system", "right-mouse-down", "mouse-move-system",
    "mouse-drag-system", "mouse-up-system", "mouse-select", "activate-cursor", "enter-mouse", "exit-mouse",
    "key-down", "system-key-down", "set-size", "update", "activate", "deactivate", "activate-focus",
    "deactivate-focus", "appeal", "destroy", "drag", "get-draggable?", "ready-mouse-drag?", "out-of-modal",
    "size-update", "grow-rect-limits", "draw-frame", "copy-offscreen", "scroll-window", "scroll", "end-scroll",
    "line-width", "line-height", "page-width", "page-height", "open-file", "open-folder", "print-file",
    "start-appl", "do-quit", "special-effect",
};

Value p_get_focus() { return window_language_object(get_focus_window()); }

Value p_set_focus(Value window) {
    set_focus_window(is_true_value(window) ? window_of(window) : nullptr);
    return no_value;
}

// Given a window, only a double click on it; any value that is not the
// clicked window's object answers nil.
Value p_double_click(Value window) {
    if (!is_true_value(window)) return truth(is_double_click(nullptr));
    return truth(mouse.click_window && is_double_click(mouse.click_window) && mouse.click_window->language_object == window);
}

Value p_has_mouse_moved(Value point) {
    POINT p = point_from_value(point);
    return truth(mouse_point_changed(p.x, p.y));
}

Value p_last_click_window() { return window_language_object(mouse.click_window); }
Value p_last_click_time() { return long_to_value(mouse.last_click_time); }
Value p_last_click_point() { return point_to_value(mouse.click_point); }
Value p_last_click_point_x() { return make_fixnum(mouse.click_point.x); }
Value p_last_click_point_y() { return make_fixnum(mouse.click_point.y); }
Value p_last_mouse_point() { return point_to_value(mouse.last_point); }
Value p_mouse_window() { return window_language_object(mouse.window_under); }

// The mouse reported again to self's system window.
Value p_reset_mouse() {
    WindowObject* w = window_of(self);
    WindowObject* system = w->system_window ? w->system_window : w;
    if (system->hwnd) flush_mouse_messages(system->hwnd);
    return no_value;
}

Value s_without_event(Value forms) {
    EventsOff off;
    return eval_sequence(forms);
}

// The mask's low 16 bits, nil meaning every event.
Value p_process_events(Value mask, Value) {
    process_events(mask == nil ? 0xFFFF : static_cast<int32_t>(mask & 0xFFFF));
    return no_value;
}

// The capture given back and the press ended.
void end_press() {
    if (mouse.capture_window) mouse.capture_window->release_mouse();
    end_mouse_press();
}

Value p_flush_all_events() {
    end_press();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYDOWN, 0x0108, PM_REMOVE)) {
    }
    return no_value;
}

Value p_flush_mouse_events() {
    end_press();
    return no_value;
}

Value p_get_event_flag() { return make_fixnum(events_off_depth); }

Value p_set_event_flag(Value n) {
    events_off_depth = fixnum_payload(n);
    return no_value;
}

Value p_stilldown() { return truth(still_down()); }
Value p_in_mouse_down() { return truth(mouse.pressed); }

Value m_update_offscreen() {
    render_offscreen_updates(window_of(self));
    return no_value;
}

}  // namespace

void events_module_init() {
    for (const char* name : event_selectors) define_global(name, no_value);
    intern_message_symbols();
    define_global("Appl", nil);
    define_global("InQuit?", nil);
    register_window_classes();
    define_global("set-text-font", no_value);
    register_subr0("get-focus", p_get_focus);
    register_subr1("set-focus", p_set_focus);
    register_subr1("double-click?", p_double_click);
    register_subr1("has-mouse-moved?", p_has_mouse_moved);
    register_subr0("last-click-window", p_last_click_window);
    register_subr0("last-click-time", p_last_click_time);
    register_subr0("last-click-point", p_last_click_point);
    register_subr0("last-click-point-x", p_last_click_point_x);
    register_subr0("last-click-point-y", p_last_click_point_y);
    register_subr0("last-mouse-point", p_last_mouse_point);
    register_subr0("mouse-window", p_mouse_window);
    register_subr0("reset-mouse", p_reset_mouse);
    register_special("without-event", s_without_event);
    register_subr2("process-events", p_process_events);
    register_subr0("flush-all-events", p_flush_all_events);
    register_subr0("flush-mouse-events", p_flush_mouse_events);
    register_subr_marked0("get-event-flag", p_get_event_flag);
    register_subr_marked1("set-event-flag", p_set_event_flag);
    register_subr0("stilldown", p_stilldown);
    register_subr0("in-mouse-down?", p_in_mouse_down);
    Value c = window_class();
    register_popup_select(c);
    register_method0(c, "update-offscreen", m_update_offscreen);
}

}  // namespace tolvar
