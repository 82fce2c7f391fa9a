// CaptionObject: a static text view. It draws its title in a box from
// (margin, margin-top) to its bottom-right corner with the alignment its
// language object answers to get-alignment, values it reads at each paint,
// and hands every click to the image as default-mouse-down. With
// fast-update? a new title is drawn at once on a caption that shows,
// rather than at the next paint.
#pragma once

#include <cstdint>

#include "ui/window/window_object.h"

namespace tolvar {

class CaptionObject : public WindowObject {
public:
    bool is_caption() const override { return true; }
    // fast-update? from the properties, then the window opened.
    void open() override;
    // The title stored with update := not fast-update? (the caller's flag
    // is not used); then, with fast-update? on a caption visible up to the
    // blotter, the caption drawn at once with events off.
    void set_title(Value new_title, int update) override;
    void paint() override;
    // default-mouse-down with the point; the focus does not move.
    void mouse_down(int16_t x, int16_t y) override;

    uint8_t fast_update = 0;
};

}  // namespace tolvar
