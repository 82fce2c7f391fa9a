#include "ui/window/show_hide.h"

#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/registration.h"
#include "core/send.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "ui/effects/effect_state.h"
#include "ui/events/painting.h"
#include "ui/window/activation.h"
#include "ui/window/invalidation.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"
#include "ui/window/z_order.h"

namespace tolvar {

namespace {

struct ShowHideSymbols {
    Value show_event, hide_event, appeal;
} ssym;

HWND mdi_client() { return root_window ? root_window->hwnd : nullptr; }

// The whole MDI client redrawn, the desktop with it.
void invalidate_mdi_client() {
    if (HWND client = mdi_client()) InvalidateRect(client, nullptr, TRUE);
}

// The system window the blotter shows in front of the others, or null.
WindowObject* blotter_front_window() { return blotter_window ? window_front_child(blotter_window) : nullptr; }

// After hiding a system window that holds the focus: the front window, or
// the next visible one when it was the front; its first key window when
// it has one.
void move_focus_from_system_window(WindowObject* w) {
    WindowObject* target = blotter_front_window();
    if (target == w) target = window_next_visible(w);
    WindowObject* key = target ? first_key_window(target) : nullptr;
    set_focus_window(key ? key : target);
}

// The first visible normal sibling behind w when w is its parent's front
// window; else none.
WindowObject* successor_of(WindowObject* w) {
    if (!w->parent || window_front_child(w->parent) != w) return nullptr;
    for (WindowObject* s = w->next_sibling; s; s = s->next_sibling) {
        if (s->visible && !s->floating) return s;
    }
    return nullptr;
}

}  // namespace

void WindowObject::show() {
    TreeWalk walk;
    if (!parent) return;
    if (visible) {
        if (window_is_system_level(this)) window_bring_to_front(this);
        return;
    }
    if (this == blotter_window) {
        visible = 1;
        invalidate_mdi_client();
    } else {
        bool chain = window_is_system_window(this) && offscreen_owner;
        if (chain) render_offscreen_updates(this);
        if (!window_alive(this)) return;
        if (hwnd) ShowWindow(hwnd, SW_SHOW);
        visible = 1;
        if (!window_alive(this)) return;
        if (window_is_system_level(this)) window_bring_to_front(this);
        if (!window_alive(this)) return;
        if (window_is_view(this)) InvalRect(this, bounds, true);
        if (chain && offscreen_owner) {
            WindowFocus focus(this);
            copy_bits_to_screen(this, bounds);
        }
    }
    if (window_is_user_visible(this) && blotter_window && (system_window == blotter_front_window() || floating)) {
        activate_window_tree(this);
    }
    if (!window_alive(this)) return;
    after_show();
    if (window_alive(this)) send_to_object(language_object, ssym.show_event);
}

void WindowObject::hide() {
    TreeWalk walk;
    if (!visible) return;
    if (this == blotter_window) {
        invalidate_mdi_client();
        visible = 0;
        return;
    }
    if (window_is_view(this)) inval_view(this);
    if (focus_window == this) set_focus_window(nullptr);
    if (!window_alive(this)) return;
    after_hide();
    if (!window_alive(this)) return;
    if (focus_window && window_tree_contains(this, focus_window)) {
        if (window_is_system_window(this)) move_focus_from_system_window(this);
        else set_focus_window(system_window);
        if (!window_alive(this)) return;
    }
    if (blotter_window && blotter_window->modal_window == this) enable_mdi_children(nullptr);
    WindowObject* successor = successor_of(this);
    deactivate_window_tree(this);
    if (!window_alive(this)) return;
    if (hwnd) ShowWindow(hwnd, SW_HIDE);
    visible = 0;
    if (window_alive(successor)) {
        activate_window_tree(successor);
        if (window_alive(successor) && window_is_system_window(successor) && successor->hwnd && mdi_client()) {
            SendMessageA(mdi_client(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(successor->hwnd), 0);
        }
    }
    if (window_alive(this)) send_to_object(language_object, ssym.hide_event);
}

void WindowObject::after_show() {
    WindowObject* front = blotter_front_window();
    if (!window_is_system_window(this) && front && system_window == front) activate();
    for (WindowObject *c = first_child, *next; c && window_alive(this); c = next) {
        next = c->next_sibling;
        c->after_show();
        if (window_alive(c)) next = c->next_sibling;
    }
}

void WindowObject::after_hide() {
    for (WindowObject *c = first_child, *next; c && window_alive(this); c = next) {
        next = c->next_sibling;
        c->after_hide();
        if (window_alive(c)) next = c->next_sibling;
    }
}

bool close_in_progress(const WindowObject* w) {
    if (w->closing) return true;
    for (const WindowObject* c = w->first_child; c; c = c->next_sibling) {
        if (close_in_progress(c)) return true;
    }
    return false;
}

void WindowObject::close() {
    if (close_in_progress(this)) raise_error_message("Can not imbricate close");
    if (hwnd) windows_call([&] { SendMessageA(hwnd, WM_CLOSE, 0, 0); });
}

// A window destroyed while it hid has gone already: its native window may
// close too.
bool WindowObject::appeal() {
    TreeWalk walk;
    closing = 1;
    try {
        hide();
    } catch (...) {
        // Kept: a later close must not be taken for one in progress.
        if (window_alive(this)) closing = 0;
        throw;
    }
    if (!window_alive(this)) return true;
    if (!hide_on_close) return true;
    closing = 0;
    return false;
}

bool close_message_keeps_window(WindowObject* w) {
    return !is_true_value(send_to_object_protected(w->language_object, ssym.appeal));
}

namespace {

Value m_close() {
    window_of(self)->close();
    return no_value;
}

Value m_appeal() { return truth(window_of(self)->appeal()); }
Value m_in_close() { return truth(close_in_progress(window_of(self))); }
Value m_get_visible() { return truth(window_of(self)->visible); }
Value m_user_visible() { return truth(window_is_user_visible(window_of(self))); }
Value m_get_hide_on_close() { return truth(window_of(self)->hide_on_close); }

Value m_set_hide_on_close(Value on) {
    window_of(self)->hide_on_close = is_true_value(on);
    return no_value;
}

}  // namespace

void register_show_hide_methods(Value window_class) {
    ssym.show_event = define_global("show-event", no_value);
    ssym.hide_event = define_global("hide-event", no_value);
    ssym.appeal = define_global("appeal", no_value);
    register_method0(window_class, "close", m_close);
    register_method0(window_class, "appeal", m_appeal);
    register_method0(window_class, "in-close?", m_in_close);
    register_method0(window_class, "get-visible?", m_get_visible);
    register_method0(window_class, "user-visible?", m_user_visible);
    register_method0(window_class, "get-hide-on-close?", m_get_hide_on_close);
    register_method1(window_class, "set-hide-on-close?", m_set_hide_on_close);
}

}  // namespace tolvar
