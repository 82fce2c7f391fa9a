#include "ui/effects/animate_rect.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/clock_wait.h"
#include "core/current_object.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/rooted_value.h"
#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "graphics/offscreen_world.h"
#include "graphics/polygons.h"
#include "library/classes.h"
#include "system/time_date.h"
#include "ui/effects/moving_image.h"
#include "ui/window/invalidation.h"
#include "ui/window/view_offscreens.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

// The two offscreens of an animation, and the visible flag of a source
// view cleared while the background is taken: given back on every exit.
class AnimationHeld {
public:
    AnimationHeld() = default;
    ~AnimationHeld() {
        if (unseen_view) unseen_view->visible = 1;
        if (image) delete_offscreen(image);
        if (background) delete_offscreen(background);
    }
    AnimationHeld(const AnimationHeld&) = delete;
    AnimationHeld& operator=(const AnimationHeld&) = delete;

    OffscreenWorld* image = nullptr;
    OffscreenWorld* background = nullptr;
    WindowObject* unseen_view = nullptr;
};

// What a click must hit to stop the animation: the picture, and with a
// list the bounds of each of its windows.
struct StopTest {
    bool active = false;
    std::vector<WindowObject*> windows;
};

StopTest stop_test(Value stop) {
    StopTest t;
    t.active = stop != nil;
    int32_t count = 0;
    for (Value l = stop; is_pair(l); l = cdr(l)) {
        if (++count > MAX_POLYGON_POINTS) raise_error(ERR_TYPE, stop);
        t.windows.push_back(window_of(car(l)));
    }
    return t;
}

// The button messages waiting; true with the click point (in W's
// coordinates) when a press of the left button hits what stops.
bool clicked(WindowObject* w, const StopTest& stop, const RECT& picture, POINT& click) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE)) {
        if (msg.message != WM_LBUTTONDOWN) continue;
        POINT at{static_cast<int16_t>(LOWORD(msg.lParam)), static_cast<int16_t>(HIWORD(msg.lParam))};
        POINT p = at;
        MapWindowPoints(msg.hwnd, w->hwnd, &p, 1);
        bool hit = PtInRect(p, picture);
        for (WindowObject* x : stop.windows) {
            if (hit) break;
            POINT q = at;
            MapWindowPoints(msg.hwnd, x->hwnd, &q, 1);
            hit = PtInRect(q, x->bounds);
        }
        if (hit) {
            click = p;
            return true;
        }
    }
    return false;
}

// With a source view: W's system window, less the source's visible
// opaque siblings in front of it.
void clip_off_front_siblings(WindowObject* w, WindowObject* source) {
    WindowObject* system = w->system_window;
    RECT shown = map_rect_between_windows(system, w, visible_window_rect(system));
    HRGN clip = CreateRectRgnIndirect(&shown);
    if (source->parent) {
        for (WindowObject* c = source->parent->first_child; c && c != source; c = c->next_sibling) {
            if (!c->visible || !window_covers(c)) continue;
            RECT r = map_rect_between_windows(c, w, c->bounds);
            HRGN front = CreateRectRgnIndirect(&r);
            CombineRgn(clip, clip, front, RGN_DIFF);
            DeleteObject(front);
        }
    }
    SetClip(clip);
    DeleteObject(clip);
}

RECT blotter_area(WindowObject* w, const RECT& r) {
    return blotter_window ? map_rect_between_windows(w, blotter_window, r) : r;
}

Value animate_rect(Value window_value, const RECT& r, Value path, int16_t step, int16_t delay, uint32_t mode,
                   Value source_value, Value stop) {
    TreeWalk walk;
    WindowObject* w = window_of(window_value);
    std::vector<POINT> points;
    {
        PolygonWalk walk_path(path);
        POINT p;
        while (walk_path.next(p)) points.push_back(p);
    }
    WindowObject* source = is_true_value(source_value) ? window_of(source_value) : nullptr;
    const RECT f = rect_from_size(width_of_rect(r), height_of_rect(r));
    AnimationHeld held;
    RECT last = r;
    bool stopped = false;
    POINT click{0, 0};
    {
        WindowFocus focus(w);
        // The chain the window draws into made to match the screen.
        if (w->offscreen_owner && w->last_offscreen) {
            CopyBits(current_port.dc, nullptr, w->last_offscreen->own_dc, w->frame_rect,
                     map_rect_between_windows(w, w->offscreen_owner, w->bounds), SRCCOPY);
        }
        if (source) {
            held.image = render_view_to_offscreen(map_rect_between_windows(w, source, r), 0, source);
            w = window_of(window_value);
            source = window_of(source_value);
        } else {
            held.image = render_view_to_offscreen(r, 0, nullptr);
            CopyBits(current_port.dc, nullptr, held.image->own_dc, r, f, SRCCOPY);
        }
        if (mode == TRANSFER_TRANSPARENT) make_offscreen_mask(held.image);
        if (source && source->visible) {
            held.unseen_view = source;
            source->visible = 0;
            held.background = background_behind(w, blotter_area(w, r), r);
            source->visible = 1;
            held.unseen_view = nullptr;
        } else {
            held.background = background_behind(w, blotter_area(w, r), r);
        }
        w = window_of(window_value);
        if (source) source = window_of(source_value);
        StopTest stops = stop_test(stop);
        if (source) clip_off_front_siblings(w, source);
        else ClipRect(visible_window_rect(w));

        // Frames of delay x 50 / 3 ms, each waited for on the millisecond
        // count, sleeping between the readings (wrap-safe: a clock going
        // back ends the wait).
        FineTimer fine;
        uint32_t due = get_tick_count(), now = due;
        int32_t frame = int32_t(delay) * 50 / 3;
        int32_t largest_move = step == 0 ? 1 : step;
        const POINT first = points.empty() ? POINT{0, 0} : points.front();
        POINT previous = first;
        for (size_t k = 1; k < points.size() && !stopped; ++k) {
            POINT a = points[k - 1], b = points[k];
            int32_t dx = b.x - a.x, dy = b.y - a.y;
            auto n = static_cast<int16_t>((std::max(std::abs(dx), std::abs(dy)) + largest_move - 1) / largest_move);
            for (int32_t i = 1; i <= n && !stopped; ++i) {
                due += static_cast<uint32_t>(frame);
                POINT p{static_cast<int16_t>(a.x + int64_t(i) * dx / n), static_cast<int16_t>(a.y + int64_t(i) * dy / n)};
                last = drag_move_image(w, held.image, held.background, r, last, first, p, previous, mode);
                previous = p;
                for (uint32_t before = now;; before = now) {
                    if (stops.active && clicked(w, stops, last, click)) {
                        stopped = true;
                        break;
                    }
                    now = get_tick_count();
                    if (now < before || static_cast<int32_t>(now - due) >= 0) break;
                    pause_toward(due - now);
                }
            }
        }
    }
    InvalRect(w, r, true);
    InvalRect(w, last, true);
    if (!stopped) return nil;
    RootedValue at(make_point_value(click.x, click.y));
    return cons(at, rect_to_value(last));
}

Value m_animate_rect(Value rect, Value path, Value step, Value delay, Value mode, Value source, Value stop) {
    Value me = self;
    uint32_t m = is_true_value(mode) ? static_cast<uint32_t>(value_to_long(mode)) : SRCCOPY;
    return animate_rect(me, rect_from_value(rect), path, short_coordinate(step), short_coordinate(delay), m, source,
                        stop);
}

}  // namespace

void register_animate_rect_method(Value window_class) { register_method7(window_class, "animate-rect", m_animate_rect); }

}  // namespace tolvar
