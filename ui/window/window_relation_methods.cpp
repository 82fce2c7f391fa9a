// The obj-window methods that answer windows: the relatives of self's
// window in the tree, the windows found by name, the children and the
// windoids, the window that takes the keys and the capture window. The
// modal window's two are registered with the activation, the offscreen
// owner with the offscreen chain.
#include "core/current_object.h"
#include "core/list_builder.h"
#include "library/classes.h"
#include "ui/window/activation.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_methods.h"
#include "ui/window/window_object.h"
#include "ui/window/window_tree.h"
#include "ui/window/z_order.h"

namespace tolvar {

namespace {

template <WindowObject* (*Relative)(const WindowObject*)>
Value relative() {
    return window_language_object(Relative(window_of(self)));
}

WindowObject* system_window(const WindowObject* w) { return w->system_window; }
WindowObject* next_sibling(const WindowObject* w) { return w->next_sibling; }

// The children of one kind, front to back; only the visible ones unless
// all is true.
Value children_where(Value all, bool floating) {
    WindowObject* w = window_of(self);
    ListBuilder list;
    for (WindowObject* c = w->first_child; c; c = c->next_sibling) {
        if ((c->floating != 0) == floating && (c->visible || is_true_value(all))) list.add(c->language_object);
    }
    return list.list();
}

Value m_children(Value all) { return children_where(all, false); }
Value m_windoids(Value all) { return children_where(all, true); }

Value m_named(Value name) { return window_language_object(window_named(window_of(self), name)); }
Value m_find_handles_keys() { return window_language_object(first_key_window(window_of(self))); }
// Whatever window holds the capture: self need not be opened.
Value m_capture_window() { return window_language_object(mouse.capture_window); }

}  // namespace

void register_window_relation_methods(Value c) {
    register_method0(c, "get-system", relative<system_window>);
    register_method0(c, "get-brother", relative<next_sibling>);
    register_method0(c, "front-window", relative<window_front_child>);
    register_method0(c, "front-windoid", relative<window_front_windoid>);
    register_method0(c, "last-windoid", relative<window_last_windoid>);
    register_method0(c, "next-window", relative<window_next_visible>);
    register_method0(c, "previous-window", relative<window_previous>);
    register_method1(c, "named", m_named);
    register_method1(c, "children", m_children);
    register_method1(c, "windoids", m_windoids);
    register_method0(c, "find-handles-keys", m_find_handles_keys);
    register_method0(c, "capture-window", m_capture_window);
}

}  // namespace tolvar
