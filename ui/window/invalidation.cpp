#include "ui/window/invalidation.h"

#include "core/current_object.h"
#include "graphics/geometry.h"
#include "graphics/offscreen_world.h"
#include "library/classes.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_tree.h"

namespace tolvar {

void add_to_update_rects(WindowObject* view, const RECT& rect, bool offscreen_flag, OffscreenWorld* offscreen) {
    // An empty rect adds nothing (where the union would keep it, moved).
    if (!offscreen_flag || EmptyRect(rect)) return;
    bool first = true;
    for (WindowObject* owner = view->offscreen_owner; owner;) {
        RECT m = map_rect_between_windows(view, owner, rect);
        OffscreenWorld* x = offscreen ? offscreen : first ? view->drawing_offscreen : owner->last_offscreen;
        for (OffscreenWorld* level = x; level; level = level->nested) {
            level->update_rect = union_rect_nonempty(level->update_rect, m);
        }
        offscreen = nullptr;
        first = false;
        WindowObject* next = owner->parent ? owner->parent->offscreen_owner : nullptr;
        if (next == owner) break;
        owner = next;
    }
}

void invalidate_system_window(HWND hwnd, const RECT* rect) {
    RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
}

void invalidate_system_window_region(HWND hwnd, HRGN region) {
    RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | RDW_NOCHILDREN);
}

// A rect of the blotter invalidates the one system window that holds it
// whole; otherwise the whole screen: the MDI client, erased, and each
// system window.
static void invalidate_blotter_rect(const RECT& rect) {
    HWND client = root_window ? root_window->hwnd : nullptr;
    if (!client) return;
    RECT g = map_rect_between_windows(blotter_window, root_window, rect);
    for (WindowObject* c = blotter_window->first_child; c; c = c->next_sibling) {
        if (!c->hwnd) continue;
        if (rect_in_rect(g, map_rect_between_windows(c, root_window, c->bounds))) {
            RECT m = map_rect_between_windows(root_window, c, g);
            invalidate_system_window(c->hwnd, &m);
            return;
        }
        RECT outer;
        GetWindowRect(c->hwnd, &outer);
        MapWindowPoints(HWND_DESKTOP, client, reinterpret_cast<POINT*>(&outer), 2);
        if (rects_overlap(g, outer)) break;
    }
    RedrawWindow(client, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RedrawWindow(c, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    }
}

void InvalRect(WindowObject* view, const RECT& rect, bool offscreen_flag) {
    if (view->transparent && !view->edit) return;
    RECT r = intersect_rect(rect, visible_window_rect(view));
    add_to_update_rects(view, r, offscreen_flag, nullptr);
    if (!window_is_user_visible(view)) return;
    if (view == blotter_window) {
        invalidate_blotter_rect(rect);
        return;
    }
    WindowObject* system = view->system_window ? view->system_window : view;
    if (!system->hwnd) return;
    RECT m = map_rect_between_windows(view, system, r);
    invalidate_system_window(system->hwnd, &m);
}

void inval_view(WindowObject* view) {
    if (view->transparent && !view->edit) return;
    InvalRect(view, view->bounds, true);
}

void ValidRect(WindowObject* view, const RECT& rect) {
    WindowObject* system = view->system_window ? view->system_window : view;
    if (!system->hwnd) return;
    RECT m = map_rect_between_windows(view, system, rect);
    ValidateRect(system->hwnd, &m);
}

// (inval-rect left top right bottom), or a rect when the second is nil.
static Value m_inval_rect(Value left, Value top, Value right, Value bottom) {
    RECT r = top == nil ? rect_from_value(left)
                        : RECT{short_coordinate(left), short_coordinate(top), short_coordinate(right),
                               short_coordinate(bottom)};
    InvalRect(window_of(self), r, true);
    return no_value;
}

static Value m_inval_window(Value screen_only) {
    WindowObject* w = window_of(self);
    InvalRect(w, w->bounds, !is_true_value(screen_only));
    return no_value;
}

static Value m_inval_view() {
    WindowObject* w = window_of(self);
    InvalRect(w, w->view_rect, true);
    return no_value;
}

static Value m_valid_rect(Value rect) {
    ValidRect(window_of(self), rect_from_value(rect));
    return no_value;
}

void register_invalidation_methods(Value window_class) {
    register_method4(window_class, "inval-rect", m_inval_rect);
    register_method1(window_class, "inval-window", m_inval_window);
    register_method0(window_class, "inval-view", m_inval_view);
    register_method1(window_class, "valid-rect", m_valid_rect);
}

}  // namespace tolvar
