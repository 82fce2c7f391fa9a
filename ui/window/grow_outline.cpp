#include "ui/window/grow_outline.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/errors.h"
#include "graphics/clipping.h"
#include "graphics/geometry.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

// The states alive, so that a stale or foreign pointer value is refused.
static std::vector<GrowState*> live_states;

static GrowState* state_of(Value state) {
    GrowState* s = tag_of(state) == T_POINTER ? cell_data_pointer<GrowState>(state) : nullptr;
    if (!s || std::find(live_states.begin(), live_states.end(), s) == live_states.end()) {
        raise_error(ERR_TYPE, state);
    }
    return s;
}

// Inverted, in a dotted pen of one pixel, on the blotter clipped to it;
// the blotter's pen and drawing mode are put back after.
static void draw_outline(WindowObject* window, const RECT& outline) {
    WindowObject* blotter = blotter_window;
    if (!blotter) return;
    WindowFocus focus(blotter);
    HDC dc = current_port.dc;
    if (!dc) return;
    int previous_mode = SetROP2(dc, R2_NOT);
    LOGPEN saved_pen = blotter->pen;
    blotter->pen = LOGPEN{PS_DOT, POINT{1, 1}, RGB(0, 0, 0)};
    blotter->select_port_pen();
    ClipRect(blotter->bounds);
    blotter->FrameRect(map_rect_between_windows(window, blotter, outline));
    SetROP2(dc, previous_mode);
    blotter->pen = saved_pen;
    blotter->select_port_pen();
}

Value grow_setup(WindowObject* window, POINT origin, POINT corner, POINT offset, int16_t mode, const RECT& limits,
                 const RECT& pin_rect) {
    Value value = make_pointer_value(nullptr, PK_POINTER);
    GrowState* s = new (std::nothrow) GrowState{origin, offset, mode, limits, pin_rect, {}, AddPt(corner, offset)};
    if (!s) raise_error(ERR_MEMORY, nil);
    live_states.push_back(s);
    cell_of(value)->word1 = reinterpret_cast<uint32_t>(s);
    s->outline = Pt2Rect(s->origin, s->corner);
    draw_outline(window, s->outline);
    return value;
}

// One coordinate kept between the minimum and the maximum distance from
// the origin, on its side.
static int32_t within_limits(int32_t p, int32_t origin, int32_t minimum, int32_t maximum) {
    int32_t d = std::abs(p - origin);
    int32_t side = p < origin ? -1 : 1;
    if (d > maximum) return origin + side * maximum;
    if (d < minimum && p != origin) return origin + side * minimum;
    return p;
}

void grow_action(WindowObject* window, Value state, POINT point) {
    GrowState* s = state_of(state);
    POINT p = pin_point_in_rect(AddPt(point, s->offset), s->pin_rect);
    if (s->mode == 1) p.y = s->corner.y;
    else if (s->mode == 2) p.x = s->corner.x;
    p.x = within_limits(p.x, s->origin.x, s->size_limits.left, s->size_limits.right);
    p.y = within_limits(p.y, s->origin.y, s->size_limits.top, s->size_limits.bottom);
    if (EqualPt(p, s->corner)) return;
    draw_outline(window, s->outline);
    s->outline = Pt2Rect(s->origin, p);
    draw_outline(window, s->outline);
    s->corner = p;
}

RECT grow_terminate(WindowObject* window, Value state) {
    GrowState* s = state_of(state);
    RECT outline = s->outline;
    live_states.erase(std::remove(live_states.begin(), live_states.end(), s), live_states.end());
    cell_of(state)->word1 = 0;
    delete s;
    draw_outline(window, outline);
    return outline;
}

}  // namespace tolvar
