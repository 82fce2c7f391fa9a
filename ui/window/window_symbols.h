// The symbols the window system reads and sends: the creation slots that
// open reads, the image's hook functions, and the selectors of the
// messages sent to language objects. Interned with no value by the
// windows module's initialisation, so that the image's definitions win.
#pragma once

#include "core/value.h"

namespace tolvar {

struct WindowSymbols {
    // The window module's own, in the order it interns them.
    Value position, size, title, type, font, color, color_fore, virtual_rect, effect, floating, close_box,
        hide_on_close, transfer_mode, can_double_click, zoom_factor, frame, erase, opaque, scroll, parent,
        select_popup, get_draggable, drag, mouse_reposition, show_event, hide_event, set_position, position_update,
        size_update, title_update, transparent, closed_zone, handles_keys, handles_mouse, get_handles_mouse, appeal,
        destroy, expose, deexpose, set_value, symbolic_type, symbolic_position, symbolic_size, symbolic_color,
        symbolic_font, symbolic_alignment, default_mouse_down, color_ref, color_fore_ref, editor_selectable,
        window_paint, point_in_click_zone, thickness, offscreen_depth, offscreen_palette, frame_width;
    // Selectors the window code sends that the event and scroll modules
    // intern in their own order; interned here first with no value too.
    Value activate, deactivate, activate_focus, deactivate_focus, adjust_scroll, enter_mouse, exit_mouse,
        ready_mouse_drag, activate_cursor, mouse_move_system, mouse_drag_system;
};
extern WindowSymbols wsym;

void intern_window_symbols();

}  // namespace tolvar
