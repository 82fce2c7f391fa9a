#include "ui/window/z_order.h"

#include "core/errors.h"
#include "core/eval.h"
#include "core/send.h"
#include "ui/window/activation.h"
#include "ui/window/invalidation.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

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

WindowObject* window_next_visible(const WindowObject* w) {
    for (WindowObject* s = w->next_sibling; s; s = s->next_sibling) {
        if (s->visible) return s;
    }
    return nullptr;
}

WindowObject* window_previous(const WindowObject* w) {
    if (!w->parent) return nullptr;
    for (WindowObject* s = w->parent->first_child; s; s = s->next_sibling) {
        if (s->next_sibling == w) return s;
    }
    return nullptr;
}

template <typename Keep>
static WindowObject* first_child_where(const WindowObject* w, Keep keep) {
    for (WindowObject* c = w->first_child; c; c = c->next_sibling) {
        if (keep(c)) return c;
    }
    return nullptr;
}

template <typename Keep>
static WindowObject* last_child_where(const WindowObject* w, Keep keep) {
    WindowObject* last = nullptr;
    for (WindowObject* c = w->first_child; c; c = c->next_sibling) {
        if (keep(c)) last = c;
    }
    return last;
}

static bool visible_normal(const WindowObject* c) { return c->visible && !c->floating; }
static bool visible_windoid(const WindowObject* c) { return c->visible && c->floating; }

WindowObject* window_front_child(const WindowObject* w) { return first_child_where(w, visible_normal); }
WindowObject* window_front_windoid(const WindowObject* w) { return first_child_where(w, visible_windoid); }
WindowObject* window_last_windoid(const WindowObject* w) { return last_child_where(w, visible_windoid); }
WindowObject* window_back_child(const WindowObject* w) { return last_child_where(w, visible_normal); }


static void restack(WindowObject* window, HWND after) {
    if (window->hwnd) windows_call([&] { SetWindowPos(window->hwnd, after, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); });
}

static HWND mdi_client() { return root_window ? root_window->hwnd : nullptr; }

void window_send_behind(WindowObject* window, WindowObject* other) {
    if (!other || other == window || other->parent != window->parent || !window->parent) {
        raise_error(ERR_TYPE, other ? other->language_object : nil);
    }
    HWND client = mdi_client();
    bool active_system = window_is_system_window(window) && !window->floating && client && window->hwnd &&
                         reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) == window->hwnd;
    restack(window, other->hwnd);
    if (active_system) {
        WindowObject* front = window_front_child(blotter_window);
        if (front && front->hwnd) {
            windows_call([&] { SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(front->hwnd), 0); });
        }
        return;
    }
    if (!window_is_view(window)) return;
    window_unlink(window);
    window->next_sibling = other->next_sibling;
    other->next_sibling = window;
    inval_view(window);
}

void window_bring_to_front(WindowObject* window) {
    WindowObject* parent = window->parent;
    if (!parent) return;
    WindowObject* last_windoid = window_last_windoid(parent);
    bool modal = blotter_window && blotter_window->modal_window == window;
    if (window->floating || modal || !last_windoid) {
        if (window_is_system_window(window) && !window->floating) {
            WindowObject* front = window_first_normal_child(parent);
            if (front != window) {
                if (front) deactivate_window_tree(front);
                else send_to_object(blotter_window->language_object, wsym.deexpose);
            }
        }
        restack(window, HWND_TOP);
        if (window_is_view(window) && parent->first_child != window) {
            window_unlink(window);
            window_link_front(window, parent);
            inval_view(window);
        }
        return;
    }
    if (last_windoid->next_sibling == window) return;
    // The window procedure keeps it behind the last windoid.
    restack(window, HWND_TOP);
}

void window_bring_forward(WindowObject* window) {
    WindowObject* previous = window_previous(window);
    if (!previous) return;
    WindowObject* before = window_previous(previous);
    if (before) window_send_behind(window, before);
    else window_bring_to_front(window);
}

void window_send_backward(WindowObject* window) {
    if (WindowObject* next = window_next_visible(window)) window_send_behind(window, next);
}

void window_send_to_back(WindowObject* window) {
    if (!window->parent) return;
    WindowObject* back = window_back_child(window->parent);
    if (back && back != window) window_send_behind(window, back);
}

}  // namespace tolvar
