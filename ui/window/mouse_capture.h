// The mouse press in progress: button state, drag and capture.
#pragma once

namespace tolvar {

// Clears the button-down and drag state and gives back the mouse capture.
void end_mouse_press();

}  // namespace tolvar
