// ChoiceObject: the radio button. It draws a circle at its left edge,
// centred vertically, with a dot in it when selected and its title to the
// right, follows the mouse from press to release with a ring inside the
// circle, and on a release over itself becomes selected and sends select.
// Selecting a choice clears every sibling choice of its parent.
//
// What it shares with a check box is a ToggleControl's (toggle_control.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/controls/toggle_control.h"

namespace tolvar {

// The circle: (0, t, 12, t + 12), t = (h - 12) div 2, 0 when negative.
RECT choice_mark(const WindowObject* w);

class ChoiceObject : public ToggleControl {
public:
    bool is_choice() const override { return true; }
    void open() override;
    void paint() override;
    void mouse_up(int16_t x, int16_t y) override;
    Value get_content() override;
    // nil deselects; any other value, no value among them, selects it and
    // deselects the other obj-choice children of its parent, unless it was
    // selected already.
    void set_content(Value value) override;

    uint8_t selected = 0;

protected:
    void draw_ring() override;
};

}  // namespace tolvar
