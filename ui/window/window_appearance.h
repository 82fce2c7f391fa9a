// A window's look: the outline draw-frame gives it, the bevelled outline
// of a push button, its title, font, colours and drawing flags with what
// each change makes to be redrawn, and the reading of one of its pixels.
// The drawing operations draw in the current port, which the painting
// makes the window's (they are called while it paints).
#pragma once

#include <cstdint>

#include "core/value.h"
#include "graphics/colours.h"

namespace tolvar {

class WindowObject;

// The outline, with a pen of the width frame-width answers: the frame
// rect (with Rectangle when it is more than 2 pixels high, else framed
// with the black pattern), or the click zone's oval, segment or polygon.
// The pen is 1 pixel wide afterwards.
void window_draw_frame(WindowObject* w);

// A change of colour invalidates the window (with its offscreens); the
// same background colour again changes nothing, the foreground always
// invalidates.
void window_set_color(WindowObject* w, const RGBColor& c);
void window_set_fore_color(WindowObject* w, const RGBColor& c);

// The pixel at (x, y) of the window on the screen, each 8-bit channel c
// read as c * 256 (white reads 65280).
RGBColor window_get_pixel(WindowObject* w, int16_t x, int16_t y);

// paint, draw-frame, draw-push-button, title-update, get-pixel, the
// colours, set-font and the flags that change the look.
void register_window_appearance_methods(Value window_class);

}  // namespace tolvar
