#include "ui/window/position_size.h"

#include "core/current_object.h"
#include "core/eval.h"
#include "core/host.h"
#include "core/send.h"
#include "graphics/geometry.h"
#include "library/classes.h"
#include "ui/events/scrolling.h"
#include "ui/window/invalidation.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {


// A visible view that shows its changes: its whole window rect, or, when
// it draws into its own offscreen chain, the part its ancestors let show,
// in the parent and in the pending updates of the chains from the parent
// outward.
static void invalidate_area(WindowObject* w) {
    if (!window_is_view(w) || !w->visible || (w->transparent && !w->edit)) return;
    if (w->offscreen_owner == w) {
        RECT r = map_rect_between_windows(w, w->parent, visible_window_rect(w));
        InvalRect(w->parent, r, false);
        add_to_update_rects(w->parent, r, true, w->parent->last_offscreen);
        return;
    }
    InvalRect(w, w->bounds, true);
}

// The window procedures of what moves run inside: a throw they defer
// leaves the operation.
static void move_window(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    windows_call([&] { MoveWindow(hwnd, x, y, width, height, repaint); });
    native_geometry_changed();
}

// The outer rectangle of a native window in the client coordinates of
// another (the frame, or a view's parent).
static RECT outer_rect_in(HWND hwnd, HWND in) {
    RECT r;
    GetWindowRect(hwnd, &r);
    MapWindowPoints(HWND_DESKTOP, in, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

POINT WindowObject::get_position() {
    RECT r = window_rect_in_parent(this);
    return POINT{r.left, r.top};
}

void WindowObject::set_position(int32_t x, int32_t y) {
    if (!parent) return;
    POINT old = get_position();
    if (old.x == x && old.y == y) return;
    invalidate_area(this);
    if (hwnd) {
        if (!window_is_view(this)) {
            // The client origin comes to (x, y) in the parent.
            POINT origin{0, 0};
            MapWindowPoints(hwnd, parent->hwnd, &origin, 1);
            RECT outer = outer_rect_in(hwnd, static_cast<HWND>(frame_window));
            move_window(hwnd, outer.left + x - origin.x, outer.top + y - origin.y, outer.right - outer.left,
                       outer.bottom - outer.top, TRUE);
        } else {
            RECT outer;
            GetWindowRect(hwnd, &outer);
            move_window(hwnd, x, y, outer.right - outer.left, outer.bottom - outer.top, FALSE);
        }
    }
    invalidate_area(this);
    send_to_object(language_object, wsym.position_update, make_fixnum(old.x), make_fixnum(old.y));
}

void WindowObject::set_size(int32_t width, int32_t height) {
    POINT now = get_size();
    if ((now.x == width && now.y == height) || !parent) return;
    bool view = window_is_view(this);
    if (view) InvalRect(this, bounds, true);
    if (this == blotter_window) {
        HWND frame = static_cast<HWND>(frame_window);
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (!frame || (GetWindowPlacement(frame, &placement) && placement.showCmd == SW_SHOWMAXIMIZED)) return;
        RECT r;
        GetWindowRect(frame, &r);
        move_window(frame, r.left, r.top, r.right - r.left + width - now.x, r.bottom - r.top + height - now.y, TRUE);
    } else if (hwnd && !view) {
        RECT outer = outer_rect_in(hwnd, static_cast<HWND>(frame_window));
        RECT client;
        GetClientRect(hwnd, &client);
        move_window(hwnd, outer.left, outer.top, width + (outer.right - outer.left) - client.right,
                   height + (outer.bottom - outer.top) - client.bottom, TRUE);
    } else if (hwnd) {
        RECT outer = outer_rect_in(hwnd, parent->hwnd);
        move_window(hwnd, outer.left, outer.top, width, height, FALSE);
    }
    if (view) InvalRect(this, bounds, true);
}

void WindowObject::set_view_rect(const RECT& r) {
    view_rect = r;
    view_rect_update();
}

void WindowObject::set_virtual_rect(const RECT& r) {
    virtual_rect = r;
    notify_adjust_scroll(this);
}

HRGN WindowObject::get_region() {
    RECT r = window_system_rect(this);
    return CreateRectRgn(r.left, r.top, r.right, r.bottom);
}

static Value m_position_update(Value x, Value y) {
    window_of(self)->position_update(short_coordinate(x), short_coordinate(y));
    return no_value;
}

static Value m_size_update(Value dw, Value dh) {
    window_of(self)->size_update(short_coordinate(dw), short_coordinate(dh));
    return no_value;
}

void register_position_size_methods(Value window_class) {
    register_method2(window_class, "position-update", m_position_update);
    register_method2(window_class, "size-update", m_size_update);
}

}  // namespace tolvar
