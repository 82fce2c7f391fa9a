// The symbols the styled text sends and reads, interned once by the text
// objects module (with no value, so that the image's own definitions
// win); the styled text module interns its hook selectors again.
#pragma once

#include "core/value.h"

namespace tolvar {

struct TextSymbols {
    // Sent to the text's own language object.
    Value select, set_dirty, save_undo, line_width, line_height, scroll_window;
    // Sent to linked objects.
    Value close_linked_object, set_linked_object_position, get_linked_object_center, get_size_x, get_size_y;
    // Read.
    Value editor_mode, edit_content, editable_p, full_line_only_p, accept_style_p, copy_color_p, fonts, font_alist;
};

extern TextSymbols tsym;

void intern_text_symbols();

}  // namespace tolvar
