// CheckboxObject: the check box. It draws a box at its left edge, centred
// vertically, with a cross in it when set and its title to the right,
// follows the mouse from press to release with a ring inside the box, and
// on a release over itself changes its state and sends select. The image
// reads and sets the state with get-content and set-content. What it
// shares with a choice is a ToggleControl's (toggle_control.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/controls/toggle_control.h"

namespace tolvar {

// The box: (0, t, 13, t + 13), t = (h - 13) div 2, 0 when negative.
RECT checkbox_mark(const WindowObject* w);

class CheckboxObject : public ToggleControl {
public:
    bool is_checkbox() const override { return true; }
    void open() override;
    void paint() override;
    void mouse_up(int16_t x, int16_t y) override;
    Value get_content() override;
    // The truth of the value (no value clears it); a change invalidates
    // the box, and sends nothing.
    void set_content(Value value) override;

    uint8_t state = 0;

protected:
    void draw_ring() override;
};

}  // namespace tolvar
