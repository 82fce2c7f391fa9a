// The selectors the window procedure and the pump send, beside those of
// the window tree (ui/window/window_symbols.h), and the image's key hook.
// Interned with no value by the events module, so that the image's
// definitions win.
#pragma once

#include "core/value.h"

namespace tolvar {

struct MessageSymbols {
    Value grow_rect_limits, key_down, select, line_width, page_width, line_height, page_height, scroll, end_scroll,
        scroll_window, out_of_modal, mouse_down_system, right_mouse_down, mouse_up_system;
    // The function the pump offers special keys and chords to.
    Value system_key_down;
};
extern MessageSymbols msym;

void intern_message_symbols();

}  // namespace tolvar
