#include "ui/window/activation.h"

#include <vector>

#include "core/current_object.h"
#include "core/eval.h"
#include "library/classes.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"
#include "ui/window/z_order.h"

namespace tolvar {

// An unbound question (no value) answers no, as nil does.
bool window_handles_keys(WindowObject* w) {
    return is_true_value(value_in_object_context(w->language_object, wsym.handles_keys));
}

bool activation_enabled = true;

void activate_window_tree(WindowObject* window) {
    TreeWalk walk;
    if (!window->visible) return;
    if (!window->active) {
        window->active = 1;
        tell(window, wsym.activate);
    }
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
    if (window_alive(window) && window == mouse.window_under && !window->closing && root_window) {
        POINT p = window_mouse_position(root_window);
        track_mouse(p.x, p.y, false);
    }
}

// The search over a child list: from the back-most sibling forward, each
// visible one itself or, when it does not handle keys, its children.
static WindowObject* first_key_window_after(WindowObject* first) {
    std::vector<WindowObject*> list;
    for (WindowObject* c = first; c; c = c->next_sibling) list.push_back(c);
    for (auto c = list.rbegin(); c != list.rend(); ++c) {
        if (!(*c)->visible) continue;
        if (window_handles_keys(*c)) return *c;
        if (WindowObject* found = first_key_window_after((*c)->first_child)) return found;
    }
    return nullptr;
}

WindowObject* first_key_window(WindowObject* w) {
    if (!w->visible) return nullptr;
    if (window_handles_keys(w)) return w;
    return first_key_window_after(w->first_child);
}

static bool modal_set() { return blotter_window && blotter_window->modal_window; }

void WindowObject::activate() {
    if (!window_is_system_window(this) || floating) return;
    WindowObject* key = first_key_window(this);
    set_focus_window(key ? key : this);
    if (!modal_set()) send_to_object(language_object, wsym.expose);
}

void WindowObject::deactivate() {
    if (!window_is_system_window(this) || floating) return;
    if (focus_window && focus_window->system_window == this) set_focus_window(nullptr);
    if (!modal_set()) send_to_object(language_object, wsym.deexpose);
}

void WindowObject::mouse_down(int16_t x, int16_t y) {
    if (window_handles_keys(this)) set_focus_window(this);
    send_to_object(language_object, wsym.default_mouse_down, make_fixnum(x), make_fixnum(y));
}

void WindowObject::forward_to_focus() {
    if (focus_window && focus_window != this) focus_window->forward_to_focus();
}

void enable_mdi_children(const WindowObject* modal) {
    HWND client = root_window ? root_window->hwnd : nullptr;
    if (!client) return;
    for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        EnableWindow(h, !modal || h == modal->hwnd);
    }
}

void window_set_modal(WindowObject* blotter, WindowObject* modal) {
    blotter->modal_window = modal;
    enable_mdi_children(modal);
    if (!modal && blotter_window) set_focus_window(window_front_child(blotter_window));
}

// The obj-window methods over these operations.
static Value m_activate() {
    window_of(self)->activate();
    return no_value;
}

static Value m_deactivate() {
    window_of(self)->deactivate();
    return no_value;
}

static Value m_mouse_down(Value x, Value y) {
    window_of(self)->mouse_down(static_cast<int16_t>(x & 0xFFFF), static_cast<int16_t>(y & 0xFFFF));
    return no_value;
}

static Value m_get_modal() { return window_language_object(window_of(self)->modal_window); }

static Value m_set_modal(Value modal) {
    WindowObject* w = window_of(self);
    window_set_modal(w, modal == nil ? nullptr : window_of(modal));
    return no_value;
}

void register_activation_methods(Value window_class) {
    register_method0(window_class, "activate", m_activate);
    register_method0(window_class, "deactivate", m_deactivate);
    register_method2(window_class, "mouse-down", m_mouse_down);
    register_method0(window_class, "get-modal", m_get_modal);
    register_method1(window_class, "set-modal", m_set_modal);
}

}  // namespace tolvar
