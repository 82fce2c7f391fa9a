#include "ui/window/visible_rects.h"

#include "core/eval.h"
#include "core/symbols.h"
#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_tree.h"

namespace tolvar {

bool window_is_user_visible(const WindowObject* w) {
    if (!w || w == root_window) return false;
    if (w == blotter_window) return w->visible;
    for (; w && w != blotter_window && w != root_window; w = w->parent) {
        if (!w->visible) return false;
    }
    return true;
}

bool window_covers(const WindowObject* w) { return (w->erase && w->click_zone == nil) || w->opaque; }

static bool owns_offscreen(const WindowObject* w) { return w->offscreen_owner == w; }

static RECT clipped_by_parent(const WindowObject* w, RECT parent_rect, const RECT& own) {
    return intersect_rect(map_rect_between_windows(w->parent, w, parent_rect), own);
}

RECT visible_window_rect(const WindowObject* w) {
    if (!w->parent || w == blotter_window || w->system_window == w || owns_offscreen(w)) return w->bounds;
    return clipped_by_parent(w, visible_window_rect(w->parent), w->bounds);
}

RECT visible_view_rect(const WindowObject* w) {
    if (!w->parent || w == blotter_window) return w->bounds;
    if (w == current_port.print_port) return union_rect(w->virtual_rect, w->view_rect);
    if (w->system_window == w || owns_offscreen(w)) return w->view_rect;
    RECT from_parent = w->scrolls ? visible_view_rect(w->parent) : visible_window_rect(w->parent);
    return clipped_by_parent(w, from_parent, w->view_rect);
}

RECT visible_frame_rect(WindowObject* w, bool with_frame) {
    if (!w->parent || w == blotter_window) return w->bounds;
    if (w->system_window == w) return w->frame_rect;
    if (owns_offscreen(w)) return w->bounds;
    RECT r = w->bounds;
    if (!with_frame && w->frame && !w->edit && w->click_zone == nil) {
        int16_t width = window_frame_width(w);
        r = inflate_rect(r, static_cast<int16_t>(-width), static_cast<int16_t>(-width));
    }
    RECT from_parent = w->scrolls ? visible_view_rect(w->parent) : visible_frame_rect(w->parent, with_frame);
    return clipped_by_parent(w, from_parent, r);
}

int16_t window_frame_width(WindowObject* w) {
    Value answer = send_to_object(w->language_object, define_global("frame-width", no_value));
    return static_cast<int16_t>(answer & 0xFFFF);
}

void set_visible_clip(WindowObject* w, const RECT& rect, bool with_frame, bool without_front_siblings) {
    RECT r = intersect_rect(visible_frame_rect(w, with_frame), rect);
    HRGN region = nullptr;
    auto subtract = [&](const WindowObject* other) {
        if (!other->visible || !window_covers(other)) return;
        if (!region) region = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        RECT o = map_rect_between_windows(other, w, other->bounds);
        HRGN cut = CreateRectRgn(o.left, o.top, o.right, o.bottom);
        CombineRgn(region, region, cut, RGN_DIFF);
        DeleteObject(cut);
    };
    if (!w->offscreen_owner && !with_frame) {
        for (const WindowObject* c = w->first_child; c; c = c->next_sibling) subtract(c);
        if (without_front_siblings && w->parent) {
            for (const WindowObject* s = w->parent->first_child; s && s != w; s = s->next_sibling) subtract(s);
        }
    }
    if (!region) {
        ClipRect(r);
        return;
    }
    RECT box;
    if (GetRgnBox(region, &box) != NULLREGION) SetClip(region);
    DeleteObject(region);
}

}  // namespace tolvar
