// CheckboxObject: the check box. It draws a box at its left edge, centred
// vertically, with a cross in it when set and its title to the right,
// follows the mouse from press to release with a ring inside the box, and
// on a release over itself changes its state and sends select. The image
// reads and sets the state with get-content and set-content.
//
// The mouse reaches it through the window procedure's press, the image's
// drags and the release: tracking lasts from mouse_down to mouse_up, and
// inside says whether the mouse is over it meanwhile.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/window/window_object.h"

namespace tolvar {

// The box: (0, t, 13, t + 13), t = (h - 13) div 2, 0 when negative.
RECT checkbox_mark(const WindowObject* w);

class CheckboxObject : public WindowObject {
public:
    bool is_checkbox() const override { return true; }
    void open() override;
    // enabled set or cleared, the window invalidated, also without a change.
    void enable() override;
    void disable() override;
    bool is_enabled() override { return enabled != 0; }
    void paint() override;
    void mouse_down(int16_t x, int16_t y) override;
    void mouse_up(int16_t x, int16_t y) override;
    void mouse_drag(int16_t x, int16_t y) override;
    Value get_content() override;
    // The truth of the value (no value clears it); a change invalidates
    // the box, and sends nothing.
    void set_content(Value value) override;

    uint8_t state = 0;
    uint8_t enabled = 0;
    uint8_t tracking = 0;
    uint8_t inside = 0;

private:
    void draw_ring();
};

}  // namespace tolvar
