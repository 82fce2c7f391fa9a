#include "ui/effects/moving_image.h"

#include <cstdlib>

#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "graphics/offscreen_world.h"
#include "ui/events/painting.h"
#include "ui/events/scrolling.h"
#include "ui/window/view_offscreens.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_object.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

// Where the picture is drawn: the port's DC, or the offscreen the window
// draws into, W's rects shifted into its owner's coordinates.
struct Target {
    explicit Target(WindowObject* w) {
        if (w->offscreen_owner && w->drawing_offscreen) {
            dc = w->drawing_offscreen->own_dc;
            shift = map_point_between_windows(w, w->offscreen_owner, POINT{0, 0});
        } else {
            dc = current_port.dc;
        }
    }
    RECT at(RECT r) const {
        OffsetRect(&r, shift.x, shift.y);
        return r;
    }

    HDC dc = nullptr;
    POINT shift{0, 0};
};

// A strip between the screen (W's rect) and the background (its F rect):
// when the screen side's left edge is negative both left edges move right
// by as much. False when the strip is empty.
bool strip(RECT& screen, RECT& saved) {
    if (screen.left < 0) {
        saved.left -= screen.left;
        screen.left = 0;
    }
    return !EmptyRect(screen);
}

}  // namespace

RECT drag_move_image(WindowObject* w, OffscreenWorld* image, OffscreenWorld* background, const RECT& start_rect,
                     const RECT& current, POINT start, POINT next, POINT last, uint32_t mode) {
    Target target(w);
    const RECT f = rect_from_size(width_of_rect(start_rect), height_of_rect(start_rect));
    auto restore = [&](const RECT& from, const RECT& to) {
        CopyBits(background->own_dc, nullptr, target.dc, from, target.at(to), SRCCOPY);
    };
    auto capture = [&](const RECT& from, const RECT& to) {
        CopyBits(target.dc, nullptr, background->own_dc, target.at(from), to, SRCCOPY);
    };
    auto draw = [&](const RECT& at, uint32_t m) { CopyBits(image->own_dc, image->mask, target.dc, f, target.at(at), m); };

    RECT n;
    int32_t dx = next.x - last.x, dy = next.y - last.y;
    if (is_outside_marker(next)) {
        restore(f, current);
        n = start_rect;
        capture(n, f);
        draw(n, mode);
    } else if (is_outside_marker(last)) {
        restore(f, current);
        n = offset_rect(current, static_cast<int16_t>(next.x - start.x), static_cast<int16_t>(next.y - start.y));
        capture(n, f);
        draw(n, mode);
    } else if (!w->offscreen_owner && mode == SRCCOPY && std::abs(dx) <= f.right && std::abs(dy) <= f.bottom) {
        const RECT& r = current;
        // What the move uncovers, from the background.
        RECT screen = dx > 0 ? RECT{r.left, r.top, r.left + dx, r.bottom} : RECT{r.right + dx, r.top, r.right, r.bottom};
        RECT saved = dx > 0 ? RECT{f.left, f.top, f.left + dx, f.bottom} : RECT{f.right + dx, f.top, f.right, f.bottom};
        if (strip(screen, saved)) restore(saved, screen);
        screen = dy > 0 ? RECT{r.left, r.top, r.right, r.top + dy} : RECT{r.left, r.bottom + dy, r.right, r.bottom};
        saved = dy > 0 ? RECT{f.left, f.top, f.right, f.top + dy} : RECT{f.left, f.bottom + dy, f.right, f.bottom};
        if (strip(screen, saved)) restore(saved, screen);
        // What stays under the picture, moved with it.
        n = offset_rect(r, static_cast<int16_t>(dx), static_cast<int16_t>(dy));
        scroll_dc(background->own_dc, -dx, -dy, f);
        // What it newly covers, into the background.
        screen = dx > 0 ? RECT{n.right - dx, n.top, n.right, n.bottom} : RECT{n.left, n.top, n.left - dx, n.bottom};
        saved = dx > 0 ? RECT{f.right - dx, f.top, f.right, f.bottom} : RECT{f.left, f.top, f.left - dx, f.bottom};
        if (strip(screen, saved)) capture(screen, saved);
        screen = dy > 0 ? RECT{n.left, n.bottom - dy, n.right, n.bottom} : RECT{n.left, n.top, n.right, n.top - dy};
        saved = dy > 0 ? RECT{f.left, f.bottom - dy, f.right, f.bottom} : RECT{f.left, f.top, f.right, f.top - dy};
        if (strip(screen, saved)) capture(screen, saved);
        draw(n, SRCCOPY);
    } else {
        restore(f, current);
        n = offset_rect(current, static_cast<int16_t>(dx), static_cast<int16_t>(dy));
        capture(n, f);
        draw(n, mode);
    }
    // The screen shows what changed in the offscreen, unclipped.
    if (w->offscreen_owner && w->drawing_offscreen && current_port.dc) {
        RECT both = union_rect(current, n);
        SavedClip kept(current_port.dc);
        clip_port_reset();
        CopyBits(target.dc, nullptr, current_port.dc, target.at(both), both, SRCCOPY);
    }
    return n;
}

OffscreenWorld* background_behind(WindowObject* w, const RECT& area, const RECT& r) {
    WindowObject* c = blotter_window ? find_covering_window(blotter_window, area, true, nullptr) : nullptr;
    if (!c) return render_view_to_offscreen(r, 0, nullptr);
    return render_view_to_offscreen(map_rect_between_windows(w, c, r), 0, c);
}

}  // namespace tolvar
