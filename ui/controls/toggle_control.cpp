#include "ui/controls/toggle_control.h"

#include "ui/window/invalidation.h"

namespace tolvar {

void ToggleControl::enable() {
    enabled = 1;
    InvalRect(this, bounds, true);
}

void ToggleControl::disable() {
    enabled = 0;
    InvalRect(this, bounds, true);
}

void ToggleControl::mouse_down(int16_t, int16_t) {
    if (!enabled) return;
    tracking = inside = 1;
    draw_ring();
}

void ToggleControl::mouse_drag(int16_t x, int16_t y) {
    if (!tracking) return;
    uint8_t now = PtInRect(&bounds, POINT{x, y}) ? 1 : 0;
    if (now == inside) return;
    inside = now;
    draw_ring();
}

}  // namespace tolvar
