#include "ui/window/visible_rects.h"

#include "core/eval.h"
#include "core/symbols.h"
#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_symbols.h"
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

// The method runs with the port's font and origin in the DC.
int16_t window_frame_width(WindowObject* w) {
    settle_port_dc();
    Value answer = send_to_object(w->language_object, wsym.frame_width);
    return static_cast<int16_t>(answer & 0xFFFF);
}

namespace {

// r less the rects of the covering windows cut from it, as a region made
// only when one meets r; one region object serves every cut.
class CoveredRect {
public:
    CoveredRect(const WindowObject* w, const RECT& r) : window_(w), rect_(r) {}
    ~CoveredRect() {
        if (region_) DeleteObject(region_);
        if (cut_) DeleteObject(cut_);
    }
    CoveredRect(const CoveredRect&) = delete;
    CoveredRect& operator=(const CoveredRect&) = delete;

    void cut(const WindowObject* other) {
        if (!other->visible || !window_covers(other)) return;
        covered_ = true;
        RECT o = map_rect_between_windows(other, window_, other->bounds);
        if (!rects_overlap(o, rect_)) return;
        if (!region_) region_ = CreateRectRgnIndirect(&rect_);
        if (!cut_) cut_ = CreateRectRgnIndirect(&o);
        else SetRectRgn(cut_, o.left, o.top, o.right, o.bottom);
        CombineRgn(region_, region_, cut_, RGN_DIFF);
    }

    // No covering window: the rect; else the region when it is not empty
    // (one that nothing cut is the rect itself), and no clip at all when
    // it is.
    void clip() {
        if (!covered_) {
            ClipRect(rect_);
            return;
        }
        if (!region_) {
            if (EmptyRect(rect_)) return;
            region_ = CreateRectRgnIndirect(&rect_);
        }
        RECT box;
        if (GetRgnBox(region_, &box) != NULLREGION) SetClip(region_);
    }

private:
    const WindowObject* window_;
    RECT rect_;
    bool covered_ = false;
    HRGN region_ = nullptr;
    HRGN cut_ = nullptr;
};

}  // namespace

void set_visible_clip(WindowObject* w, const RECT& rect, bool with_frame, bool without_front_siblings) {
    CoveredRect visible(w, intersect_rect(visible_frame_rect(w, with_frame), rect));
    if (!w->offscreen_owner && !with_frame) {
        for (const WindowObject* c = w->first_child; c; c = c->next_sibling) visible.cut(c);
        if (without_front_siblings && w->parent) {
            for (const WindowObject* s = w->parent->first_child; s && s != w; s = s->next_sibling) visible.cut(s);
        }
    }
    visible.clip();
}

}  // namespace tolvar
