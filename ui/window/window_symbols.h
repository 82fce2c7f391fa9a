// The symbols the window system reads and sends: the creation slots that
// open reads, the image's hook functions, and the selectors of the
// messages sent to language objects. Interned with no value by the
// windows module's initialisation, so that the image's definitions win.
#pragma once

#include "core/value.h"

namespace tolvar {

struct WindowSymbols {
    // Creation slots, read by open.
    Value parent, title, effect, size, type, position, color, color_fore, font, floating, close_box, frame, erase,
        opaque, scroll, hide_on_close, transfer_mode, can_double_click, zoom_factor, transparent, closed_zone,
        virtual_rect;
    // The image's conversions and the reference slots of colours.
    Value symbolic_type, symbolic_position, symbolic_size, symbolic_color, symbolic_font, symbolic_alignment,
        color_ref, color_fore_ref;
    // Questions asked of a language object.
    Value handles_keys, handles_mouse, get_handles_mouse, editor_selectable, point_in_click_zone, thickness;
    // Messages.
    Value activate, deactivate, expose, deexpose, activate_focus, deactivate_focus, default_mouse_down,
        position_update, size_update, adjust_scroll, drag, mouse_reposition, enter_mouse, exit_mouse,
        ready_mouse_drag, get_draggable, activate_cursor, mouse_move_system, mouse_drag_system;
};
extern WindowSymbols wsym;

void intern_window_symbols();

}  // namespace tolvar
