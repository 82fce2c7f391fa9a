// ToggleControl: what a check box and a choice share. Each draws a mark at
// its left edge with its title beside it and follows the mouse from press
// to release with a ring inside the mark: tracking lasts from mouse_down
// to mouse_up, and inside says whether the mouse is over the control
// meanwhile. The mouse reaches them through the window procedure's press,
// the image's drags and the release.
#pragma once

#include <cstdint>

#include "ui/window/window_object.h"

namespace tolvar {

class ToggleControl : public WindowObject {
public:
    // enabled set or cleared, the window invalidated, also without a change.
    void enable() override;
    void disable() override;
    bool is_enabled() override { return enabled != 0; }
    // When enabled: tracking, the mouse inside, the ring drawn.
    void mouse_down(int16_t x, int16_t y) override;
    // While tracking, the ring drawn again when the mouse crosses the
    // window rect's edge.
    void mouse_drag(int16_t x, int16_t y) override;

    uint8_t enabled = 0;
    uint8_t tracking = 0;
    uint8_t inside = 0;

protected:
    // The ring for tracking and inside as they are now, drawn at once on
    // the control.
    virtual void draw_ring() = 0;
};

}  // namespace tolvar
