// dissolve and quick-dissolve: the new picture brought to the screen at
// once, in cells of 5 x 5 pixels taken in a scattered order.
#include "core/current_object.h"
#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "graphics/offscreen_world.h"
#include "library/classes.h"
#include "ui/effects/effect_kinds.h"
#include "ui/effects/effect_state.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_object.h"

namespace tolvar {

const int16_t DISSOLVE_ORDER[64] = {53, 37, 14, 25, 7,  54, 19, 28, 22, 43, 34, 29, 51, 23, 50, 26,
                                    24, 20, 18, 2,  39, 46, 31, 48, 47, 8,  60, 52, 1,  45, 61, 36,
                                    9,  6,  56, 59, 55, 38, 41, 5,  17, 11, 21, 12, 57, 13, 32, 30,
                                    42, 62, 49, 15, 4,  16, 33, 27, 10, 63, 35, 58, 44, 3,  40, 0};

namespace {

constexpr int32_t CELL = 5;

// No cursor for the life of a scope, the previous one put back.
class CursorHidden {
public:
    CursorHidden() : previous_(SetCursor(nullptr)) {}
    ~CursorHidden() { SetCursor(previous_); }
    CursorHidden(const CursorHidden&) = delete;
    CursorHidden& operator=(const CursorHidden&) = delete;

private:
    HCURSOR previous_;
};

Value m_dissolve(Value rect) {
    WindowObject* w = window_of(self);
    dissolve_rect(w, effect_rect_argument(w, rect));
    return no_value;
}

}  // namespace

// The cells are counted in W's coordinates and read from the offscreen at
// their place in the owner's.
void dissolve_rect(WindowObject* w, const RECT& rect) {
    RECT r = intersect_rect(rect, w->bounds);
    OffscreenWorld* o = w->drawing_offscreen;
    HDC dc = current_port.dc;
    if (!o || !dc || EmptyRect(r)) return;
    POINT shift = w->offscreen_owner ? map_point_between_windows(w, w->offscreen_owner, POINT{0, 0}) : POINT{0, 0};
    SavedClip clip(dc);
    clip_port_intersect_rect(r);
    CursorHidden cursor;
    int32_t c0 = r.left / CELL, r0 = r.top / CELL, c1 = r.right / CELL + 1, r1 = r.bottom / CELL + 1;
    for (int32_t pass = 0; pass < 64; ++pass) {
        for (int32_t y = r0, k = 0; y < r1; ++y, k = (k + 1) & 63) {
            for (int32_t x = c0 + DISSOLVE_ORDER[(DISSOLVE_ORDER[k] + pass) & 63]; x < c1; x += 64) {
                BitBlt(dc, CELL * x, CELL * y, CELL, CELL, o->own_dc, CELL * x + shift.x, CELL * y + shift.y, SRCCOPY);
            }
        }
    }
}

void register_dissolve_methods(Value window_class) {
    register_method1(window_class, "dissolve", m_dissolve);
    register_method1(window_class, "quick-dissolve", m_dissolve);
}

}  // namespace tolvar
