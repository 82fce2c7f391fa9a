#include "ui/events/painting.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/current_object.h"
#include "core/eval.h"
#include "core/send.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "graphics/geometry.h"
#include "graphics/offscreen_world.h"
#include "library/classes.h"
#include "ui/events/frame_window.h"
#include "ui/window/invalidation.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

struct PaintSymbols {
    Value paint, edit_paint, after_paint, draw_frame, copy_offscreen, special_effect;
} psym;

RECT paint_rect{0, 0, 0, 0};

// paint_rect for the life of a scope; the enclosing draw's after it.
class PaintRect {
public:
    explicit PaintRect(const RECT& r) : kept_(paint_rect) { paint_rect = r; }
    ~PaintRect() { paint_rect = kept_; }
    PaintRect(const PaintRect&) = delete;
    PaintRect& operator=(const PaintRect&) = delete;

private:
    RECT kept_;
};

bool skipped(const WindowObject* w) { return w->transparent && !w->edit; }
bool owns_offscreen(const WindowObject* w) { return w->offscreen_owner == w; }
bool is_top_offscreen_owner(const WindowObject* w) {
    return owns_offscreen(w) && !(w->parent && w->parent->offscreen_owner);
}

bool has_transition(WindowObject* w) {
    return is_true_value(w->effect) ||
           is_true_value(value_in_object_context(w->language_object, psym.special_effect));
}

// The native parts of the tree that a paint of a system window draws over,
// given back to Windows when the paint is done so that it draws them again
// after it: the frames (borders and scroll bars) of its views, which lie
// outside their client areas, and the native windows below it that paint
// themselves (a movie, a control). The system window is invalidated
// without its children (invalidation.h), so nothing else asks for them.
class NativeParts {
public:
    NativeParts() : outer_(drawn_over) { drawn_over = this; }
    ~NativeParts() { drawn_over = outer_; }
    NativeParts(const NativeParts&) = delete;
    NativeParts& operator=(const NativeParts&) = delete;

    // The view's frame when the paint of rect (in its coordinates) reaches
    // beyond its client area over it.
    static void note_frame(const WindowObject* view, const RECT& rect) {
        if (!drawn_over || !view->visible || !view->hwnd || !window_is_view(view)) return;
        if (rect_in_rect(rect, view->bounds) || !window_has_native_frame(view)) return;
        if (rects_overlap(rect, window_native_place(view).outer)) drawn_over->frames_.push_back(view->hwnd);
    }

    // Each frame painted over drawn again (its band alone: the client area
    // stays valid), and each native window under the system window that
    // paints itself and lies in the paint rect invalidated over it.
    void give_back(HWND system, const RECT& painted) {
        for (HWND v : frames_) {
            RECT outer, client;
            GetWindowRect(v, &outer);
            MapWindowPoints(HWND_DESKTOP, v, reinterpret_cast<POINT*>(&outer), 2);
            GetClientRect(v, &client);
            HRGN band = CreateRectRgnIndirect(&outer);
            HRGN inside = CreateRectRgnIndirect(&client);
            CombineRgn(band, band, inside, RGN_DIFF);
            RedrawWindow(v, nullptr, band, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
            DeleteObject(inside);
            DeleteObject(band);
        }
        for (size_t i = 0; i < self_painting.size();) {
            auto [in, hwnd] = self_painting[i];
            if (!IsWindow(hwnd)) {
                self_painting.erase(self_painting.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            ++i;
            if (in != system || !IsWindowVisible(hwnd)) continue;
            RECT outer;
            GetWindowRect(hwnd, &outer);
            MapWindowPoints(HWND_DESKTOP, system, reinterpret_cast<POINT*>(&outer), 2);
            RECT r;
            if (!IntersectRect(&r, &outer, &painted)) continue;
            MapWindowPoints(system, hwnd, reinterpret_cast<POINT*>(&r), 2);
            RedrawWindow(hwnd, &r, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
        }
    }

    // The native windows that paint themselves, each with its system
    // window; kept from their creation to their destruction.
    static std::vector<std::pair<HWND, HWND>> self_painting;

private:
    static NativeParts* drawn_over;  // the paint in progress, if any
    NativeParts* outer_;
    std::vector<HWND> frames_;
};

NativeParts* NativeParts::drawn_over = nullptr;
std::vector<std::pair<HWND, HWND>> NativeParts::self_painting;

// The children from the back to the front, as they are when the walk
// starts; one destroyed meanwhile is passed over.
template <typename F>
void each_child_back_to_front(WindowObject* w, F f) {
    std::vector<WindowObject*> children;
    for (WindowObject* c = w->first_child; c; c = c->next_sibling) children.push_back(c);
    for (auto c = children.rbegin(); c != children.rend(); ++c) {
        if (window_alive(*c) && (*c)->parent == w) f(*c);
    }
}

WindowObject* covering_window_or_self(WindowObject* w, const RECT& rect, bool offscreen_test,
                                      const OffscreenWorld* level) {
    WindowObject* v = find_covering_window(w, rect, offscreen_test, level);
    return v ? v : w;
}

// A click zone that is a rect value, or a list of point values.
bool zone_is_oval(Value zone) { return is_pair(zone) && is_fixnum(car(zone)); }
bool zone_is_polygon(Value zone) { return is_pair(zone) && is_pair(cdr(zone)) && is_pair(car(cdr(zone))); }

void erase_window(WindowObject* w, const RECT& rect) {
    if (owns_offscreen(w)) {
        fill_rect_with_color(w->bounds, w->color);
        return;
    }
    if (!w->erase) return;
    Value zone = w->click_zone;
    if (zone == nil || window_is_system_window(w)) {
        fill_rect_with_color(intersect_rect(w->bounds, rect), w->color);
        return;
    }
    if (!zone_is_oval(zone) && !zone_is_polygon(zone)) return;  // a segment erases nothing
    RGBColor kept = w->fore_color;
    w->RGBForeColor(w->color);
    if (zone_is_oval(zone)) w->PaintOval(rect_from_value(zone));
    else w->FramePoly(zone);
    w->RGBForeColor(kept);
}

void redraw(WindowObject* w, const RECT& rect, bool direct, WindowObject* forced, bool inner);

void redraw_children(WindowObject* w, const RECT& rect, bool direct, WindowObject* forced) {
    each_child_back_to_front(w, [&](WindowObject* c) {
        redraw(c, map_rect_between_windows(w, c, rect), direct, forced, true);
    });
}

// The chain's last offscreen brought to the screen over rect: handed to
// the image once after each render when the window has a transition,
// else copied through its mask in the window's transfer mode.
void present_offscreen(WindowObject* w, const RECT& rect, WindowObject* forced) {
    settle_port_dc();
    RECT r = intersect_rect(rect, w->bounds);
    if (!forced && !w->full_copy_pending && w->freshly_rendered && has_transition(w)) {
        w->freshly_rendered = 0;
        tell(w, psym.copy_offscreen, rect_to_value(r));
        return;
    }
    OffscreenWorld* last = w->last_offscreen;
    if (last && current_port.dc) {
        CopyBits(last->own_dc, last->mask, current_port.dc, map_rect_between_windows(w, w->offscreen_owner, r), r,
                 w->get_transfer_mode());
    }
    w->full_copy_pending = 0;
    if (!forced) w->freshly_rendered = 0;
}

void draw_native_parts(WindowObject* w) {
    RGBColor kept = w->fore_color;
    w->RGBForeColor(w->window_fore_color);
    {
        PortFont font(w, w->window_font, HandOver::lazy);
        w->paint_native();
    }
    w->RGBForeColor(kept);
}

// The frames of the windows in front of v's branch (from w down to v), that
// the covering search passed over: the drawing from v may reach them.
void note_frames_in_front(WindowObject* w, WindowObject* v, const RECT& rect) {
    for (WindowObject* branch = v; branch != w && branch->parent; branch = branch->parent) {
        for (WindowObject* c = branch->parent->first_child; c && c != branch; c = c->next_sibling) {
            NativeParts::note_frame(c, map_rect_between_windows(w, c, rect));
        }
    }
}

// The walk hands the DC over lazily from port to port (current_port.h):
// each port it focuses draws first (its offscreen, its erase and paint or
// its native parts), each with its own font selected, and nothing once
// its children are drawn; the restore of the port the walk began with
// (not inner) is exact.
void redraw(WindowObject* w, const RECT& rect, bool direct, WindowObject* forced, bool inner) {
    if (!forced) NativeParts::note_frame(w, rect);
    if (skipped(w) || (!w->visible && w != forced) || !rects_overlap(rect, w->bounds)) return;
    WindowFocus focus(w, forced, HandOver::lazy, inner ? HandOver::lazy : HandOver::exact);
    if (w->offscreen_owner && !direct && (is_top_offscreen_owner(w) || forced)) {
        present_offscreen(w, rect, forced);
        if (!window_alive(w)) return;
    }
    WindowObject* v = covering_window_or_self(w, rect, true, nullptr);
    if (v != w) {
        if (!forced) note_frames_in_front(w, v, rect);
        redraw(v, map_rect_between_windows(w, v, rect), direct, forced, true);
        return;
    }
    if (!w->offscreen_owner || direct) draw_window(w, rect, forced != w, forced == nullptr, HandOver::lazy);
    else if (!forced) draw_native_parts(w);
    if (window_alive(w) && w->first_child) redraw_children(w, rect, direct, forced);
}

// The part of the offscreen x (of owner o's chain) over rect (in o's
// coordinates) that the window w draws, with its subtree; a nested owner
// is composited from its own last offscreen into o's last.
void render_into_offscreen(WindowObject* w, WindowObject* o, OffscreenWorld* x, const RECT& rect) {
    RECT r = intersect_rect(map_rect_between_windows(o, w, rect), w->bounds);
    if (EmptyRect(r) || skipped(w) || (!w->visible && w != o)) return;
    if (w->offscreen_owner == o) {
        if (x == w->drawing_offscreen) {
            OffscreenFocus focus(x, w);
            draw_window(w, r, true, false);
        }
        if (!window_alive(w)) return;
        each_child_back_to_front(w, [&](WindowObject* c) { render_into_offscreen(c, o, x, rect); });
        if (!window_alive(w)) return;
        PaintRect painting(r);
        tell(w, psym.after_paint);
    } else if (x == o->last_offscreen && w->last_offscreen && w->parent) {
        RECT shown = map_rect_between_windows(w->parent, w, visible_frame_rect(w->parent, true));
        r = intersect_rect(r, shown);
        if (!EmptyRect(r)) blend_bits(w->last_offscreen, x, r, map_rect_between_windows(w, o, r), w->get_transfer_mode());
    }
}

// The levels of an owner's chain rendered over their pending rects, each
// from the level before it and from the covering window down.
void render_own_chain(WindowObject* w) {
    OffscreenWorld* previous = nullptr;
    for (OffscreenWorld* x = w->own_offscreen; x && window_alive(w); previous = x, x = x->nested) {
        RECT pending = x->update_rect;
        if (EmptyRect(pending)) continue;
        // Emptied first: what the drawing invalidates waits for the next render.
        x->update_rect = RECT{0, 0, 0, 0};
        if (previous) CopyBits(previous->own_dc, nullptr, x->own_dc, pending, pending, SRCCOPY);
        WindowObject* v = covering_window_or_self(w, pending, false, x);
        // A window inside a nested owner: the owner is rendered.
        while (v != w && v->parent && v->parent->offscreen_owner != w) v = v->parent;
        render_into_offscreen(v, w, x, pending);
    }
    if (!window_alive(w)) return;
    if (!window_covers(w) && w->last_offscreen) {
        if (!w->last_offscreen->mask) make_offscreen_mask(w->last_offscreen);
        else compute_offscreen_mask(w->last_offscreen);
    }
    w->freshly_rendered = 1;
}

void render_updates(WindowObject* w) {
    if (skipped(w) || (!w->visible && !owns_offscreen(w))) return;
    // Children first: nested owners are ready before they are composited.
    for (WindowObject *c = w->first_child, *next; c && window_alive(w); c = next) {
        next = c->next_sibling;
        if (!window_alive(c)) continue;
        render_updates(c);
        if (window_alive(c)) next = c->next_sibling;
    }
    if (window_alive(w) && owns_offscreen(w) && w->last_offscreen && !EmptyRect(w->last_offscreen->update_rect)) {
        render_own_chain(w);
    }
}

// The system windows being painted, each with what was asked of it
// meanwhile.
struct PaintInProgress {
    WindowObject* window;
    RECT asked_again;
};
std::vector<PaintInProgress> paints_in_progress;

PaintInProgress* paint_in_progress(const WindowObject* w) {
    for (PaintInProgress& p : paints_in_progress) {
        if (p.window == w) return &p;
    }
    return nullptr;
}

// BeginPaint and EndPaint of one paint, with its own record.
class NativePaint {
public:
    explicit NativePaint(HWND hwnd) : hwnd_(hwnd) { BeginPaint(hwnd, &record_); }
    ~NativePaint() { EndPaint(hwnd_, &record_); }
    NativePaint(const NativePaint&) = delete;
    NativePaint& operator=(const NativePaint&) = delete;
    const RECT& rect() const { return record_.rcPaint; }

private:
    HWND hwnd_;
    PAINTSTRUCT record_{};
};

// The window on the list of paints for the life of a scope; what was asked
// meanwhile is invalidated again at the end.
class PaintListed {
public:
    PaintListed(WindowObject* w, HWND hwnd) : window_(w), hwnd_(hwnd) {
        paints_in_progress.push_back(PaintInProgress{w, RECT{0, 0, 0, 0}});
    }
    ~PaintListed() {
        auto it = std::find_if(paints_in_progress.begin(), paints_in_progress.end(),
                               [this](const PaintInProgress& p) { return p.window == window_; });
        if (it == paints_in_progress.end()) return;
        RECT again = it->asked_again;
        paints_in_progress.erase(it);
        if (!EmptyRect(again) && window_alive(window_) && window_->hwnd == hwnd_) invalidate_system_window(hwnd_, &again);
    }
    PaintListed(const PaintListed&) = delete;
    PaintListed& operator=(const PaintListed&) = delete;

private:
    WindowObject* window_;
    HWND hwnd_;
};

// The repaint of the children around a paint: begun, then ended however
// the paint ends.
class Repainting {
public:
    explicit Repainting(WindowObject* w) : window_(w) { w->begin_repaint(); }
    ~Repainting() {
        try {
            if (window_alive(window_)) window_->end_repaint();
        } catch (...) {
            defer_current_exception();
        }
    }
    Repainting(const Repainting&) = delete;
    Repainting& operator=(const Repainting&) = delete;

private:
    WindowObject* window_;
};

}  // namespace

const RECT& current_paint_rect() { return paint_rect; }

WindowObject* find_covering_window(WindowObject* w, const RECT& rect, bool offscreen_test,
                                   const OffscreenWorld* level) {
    if (!rect_in_rect(rect, w->bounds)) return nullptr;
    if (offscreen_test && owns_offscreen(w)) return w->get_transfer_mode() == SRCCOPY ? w : nullptr;
    for (WindowObject* c = w->first_child; c; c = c->next_sibling) {
        if (!c->visible || (!w->edit && c->transparent)) continue;
        if (level && c->drawing_offscreen != level && c->offscreen_owner == w) continue;
        RECT m = map_rect_between_windows(w, c, rect);
        if (WindowObject* found = find_covering_window(c, m, true, nullptr)) return found;
        // What lies behind a window over the rect cannot cover it.
        if (rects_overlap(m, c->bounds)) break;
    }
    return window_covers(w) || (w->parent && w->parent == blotter_window) ? w : nullptr;
}

void draw_window(WindowObject* w, const RECT& rect, bool clip, bool native, HandOver how) {
    if (clip) set_visible_clip(w, rect, false, false);
    erase_window(w, rect);
    RGBColor kept = w->fore_color;
    w->RGBForeColor(w->window_fore_color);
    {
        PortFont font(w, w->window_font, how);
        PaintRect painting(rect);
        tell(w, psym.paint);
        if (window_alive(w) && native) w->paint_native();
        if (window_alive(w) && w->edit) tell(w, psym.edit_paint);
        if (window_alive(w) && w->frame && !w->edit && !window_is_system_window(w)) {
            w->RGBForeColor(w->window_fore_color);
            if (clip) set_visible_clip(w, rect, true, false);
            tell(w, psym.draw_frame);
        }
    }
    w->RGBForeColor(kept);
}

void render_offscreen_updates(WindowObject* w) {
    TreeWalk walk;
    render_updates(w);
}

void redraw_window_rect(WindowObject* w, const RECT& rect, bool direct, WindowObject* forced) {
    TreeWalk walk;
    redraw(w, rect, direct, forced, false);
}

void validate_paint(HWND hwnd) { NativePaint paint(hwnd); }

void window_handle_paint(WindowObject* w) {
    if (!window_is_system_window(w) || !w->hwnd) return;
    TreeWalk walk;
    HWND hwnd = w->hwnd;
    if (PaintInProgress* outer = paint_in_progress(w)) {
        NativePaint paint(hwnd);
        outer->asked_again = union_rect_nonempty(outer->asked_again, paint.rect());
        return;
    }
    PaintListed listed(w, hwnd);
    render_updates(w);
    if (!window_alive(w)) return;
    NativeParts drawn_over;
    RECT painted;
    {
        Repainting repainting(w);
        WindowFocus focus(w);
        NativePaint paint(hwnd);
        painted = paint.rect();
        // The drawing goes to the port's DC: the paint's only gives the rect.
        redraw(w, painted, false, nullptr, false);
    }
    drawn_over.give_back(hwnd, painted);
    if (window_alive(w)) w->update_rect = RECT{0, 0, 0, 0};
}

void WindowObject::handle_paint() { window_handle_paint(this); }

void note_native_descendant(WindowObject* system, UINT event, HWND child) {
    auto& windows = NativeParts::self_painting;
    auto same = [child](const std::pair<HWND, HWND>& e) { return e.second == child; };
    windows.erase(std::remove_if(windows.begin(), windows.end(), same), windows.end());
    if (event != WM_CREATE || !system->hwnd) return;
    char name[32] = "";
    GetClassNameA(child, name, sizeof name);
    if (std::strcmp(name, WINDOW_CLASS_NAME) != 0) windows.emplace_back(system->hwnd, child);
}

static Value m_after_paint() {
    window_of(self)->after_paint();
    return no_value;
}

static Value m_get_update_rect(Value key) { return rect_select(paint_rect, key); }

void register_painting_methods(Value window_class) {
    auto s = [](const char* name) { return define_global(name, no_value); };
    psym.paint = s("paint");
    psym.edit_paint = s("edit-paint");
    psym.after_paint = s("after-paint");
    psym.draw_frame = s("draw-frame");
    psym.copy_offscreen = s("copy-offscreen");
    psym.special_effect = s("special-effect");
    register_method0(window_class, "after-paint", m_after_paint);
    register_method1(window_class, "get-update-rect", m_get_update_rect);
}

}  // namespace tolvar
