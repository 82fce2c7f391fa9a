// The mouse in a text view: a press gives the view the focus and places
// the insertion point (a double click selects the word there, Shift
// extends the selection); each drag moves the end being dragged, the ends
// swapping when the drag crosses the other one, and scrolls the view while
// the mouse is outside it; the release leaves a caret when nothing is
// selected and sends select with nil. A drag or release without a press
// the text followed does nothing.
//
// Points are in the view's coordinates. Any send may destroy the view:
// the operation stops when it is gone.
#pragma once

#include <cstdint>

#include "text/text_object.h"

namespace tolvar {

void text_mouse_down(TextObject& t, int16_t h, int16_t v);
void text_mouse_drag(TextObject& t, int16_t h, int16_t v);
void text_mouse_up(TextObject& t, int16_t h, int16_t v);

}  // namespace tolvar
