// ButtonObject: the push button, a view that draws its own face, centred
// title and bevel in the system's button colours (read at each use), and
// follows the mouse while it is held down over it, sending select to its
// language object when the mouse is released over it.
//
// It draws into its view rect, the face: the window rect, inset by 3
// pixels on every side for a default button without 3d?. A default button
// has a black outline around its bevel.
#pragma once

#include <cstdint>

#include "core/value.h"
#include "ui/window/window_object.h"

namespace tolvar {

class ButtonObject : public WindowObject {
public:
    bool is_button() const override { return true; }
    // default? and 3d? from the properties, enabled, then the window opened
    // and the face computed.
    void open() override;
    // A change of the flag invalidates the window.
    void enable() override;
    void disable() override;
    bool is_enabled() override { return enabled != 0; }
    // The title stored, the face computed again, title-update sent with the
    // previous title, the window and the area it covered in the system
    // window invalidated; the caller's update flag is not used.
    void set_title(Value new_title, int update) override;
    // The bevel of the face; only is_default is used.
    void draw_push_button(bool pressed, bool thick, bool thick_top_left, bool is_default) override;
    // The face, the title (twice, white then gray, when disabled) and the
    // bevel.
    void paint() override;
    // The tracking loop (button_tracking.cpp).
    void mouse_down(int16_t x, int16_t y) override;
    void set_font(const FontRecord& record) override;
    void size_update(int32_t old_width, int32_t old_height) override;

    // When the flag changes: the face computed again and the window
    // redrawn; a change of default? also sends title-update with the
    // title.
    void set_default(bool on);
    void set_3d(bool on);
    // The view rect from the window rect and the flags.
    void compute_face();

    uint8_t is_default = 0;  // the default? slot
    uint8_t three_d = 0;     // the 3d? slot
    uint8_t enabled = 0;

private:
    void invalidate_in(WindowObject* other, const RECT& r);
};

// The ButtonObject of a language object: error 2 with the object when it
// has no native part or its native part is no button.
ButtonObject* button_of(Value language_object);

// The symbols of the button module.
struct ButtonSymbols {
    Value default_p, three_d_p, title_update, select;
};
extern ButtonSymbols bsym;

}  // namespace tolvar
