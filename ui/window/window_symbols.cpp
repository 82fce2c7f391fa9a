#include "ui/window/window_symbols.h"

#include "core/symbols.h"

namespace tolvar {

WindowSymbols wsym;

void intern_window_symbols() {
    struct Entry {
        Value WindowSymbols::*field;
        const char* name;
    };
    static const Entry entries[] = {
        {&WindowSymbols::position, "position"},
        {&WindowSymbols::size, "size"},
        {&WindowSymbols::title, "title"},
        {&WindowSymbols::type, "type"},
        {&WindowSymbols::font, "font"},
        {&WindowSymbols::color, "color"},
        {&WindowSymbols::color_fore, "color-fore"},
        {&WindowSymbols::virtual_rect, "virtual-rect"},
        {&WindowSymbols::effect, "effect"},
        {&WindowSymbols::floating, "floating?"},
        {&WindowSymbols::close_box, "close-box?"},
        {&WindowSymbols::hide_on_close, "hide-on-close?"},
        {&WindowSymbols::transfer_mode, "transfer-mode"},
        {&WindowSymbols::can_double_click, "can-double-click?"},
        {&WindowSymbols::zoom_factor, "zoom-factor"},
        {&WindowSymbols::frame, "frame?"},
        {&WindowSymbols::erase, "erase?"},
        {&WindowSymbols::opaque, "opaque?"},
        {&WindowSymbols::scroll, "scroll?"},
        {&WindowSymbols::parent, "parent"},
        {&WindowSymbols::select_popup, "select-popup"},
        {&WindowSymbols::get_draggable, "get-draggable?"},
        {&WindowSymbols::drag, "drag"},
        {&WindowSymbols::mouse_reposition, "mouse-reposition"},
        {&WindowSymbols::show_event, "show-event"},
        {&WindowSymbols::hide_event, "hide-event"},
        {&WindowSymbols::set_position, "set-position"},
        {&WindowSymbols::position_update, "position-update"},
        {&WindowSymbols::size_update, "size-update"},
        {&WindowSymbols::title_update, "title-update"},
        {&WindowSymbols::transparent, "transparent?"},
        {&WindowSymbols::closed_zone, "closed-zone?"},
        {&WindowSymbols::handles_keys, "handles-keys?"},
        {&WindowSymbols::handles_mouse, "handles-mouse?"},
        {&WindowSymbols::get_handles_mouse, "get-handles-mouse?"},
        {&WindowSymbols::appeal, "appeal"},
        {&WindowSymbols::destroy, "destroy"},
        {&WindowSymbols::expose, "expose"},
        {&WindowSymbols::deexpose, "deexpose"},
        {&WindowSymbols::set_value, "set-value"},
        {&WindowSymbols::symbolic_type, "symbolic-type"},
        {&WindowSymbols::symbolic_position, "symbolic-position"},
        {&WindowSymbols::symbolic_size, "symbolic-size"},
        {&WindowSymbols::symbolic_color, "symbolic-color"},
        {&WindowSymbols::symbolic_font, "symbolic-font"},
        {&WindowSymbols::symbolic_alignment, "symbolic-alignment"},
        {&WindowSymbols::default_mouse_down, "default-mouse-down"},
        {&WindowSymbols::color_ref, "color-ref"},
        {&WindowSymbols::color_fore_ref, "color-fore-ref"},
        {&WindowSymbols::editor_selectable, "editor-selectable?"},
        {&WindowSymbols::window_paint, "window-paint"},
        {&WindowSymbols::point_in_click_zone, "point-in-click-zone?"},
        {&WindowSymbols::thickness, "thickness"},
        {&WindowSymbols::offscreen_depth, "offscreen-depth"},
        {&WindowSymbols::offscreen_palette, "offscreen-palette"},
        {&WindowSymbols::frame_width, "frame-width"},
        // Not the window module's own: see the header.
        {&WindowSymbols::activate, "activate"},
        {&WindowSymbols::deactivate, "deactivate"},
        {&WindowSymbols::activate_focus, "activate-focus"},
        {&WindowSymbols::deactivate_focus, "deactivate-focus"},
        {&WindowSymbols::adjust_scroll, "adjust-scroll"},
        {&WindowSymbols::enter_mouse, "enter-mouse"},
        {&WindowSymbols::exit_mouse, "exit-mouse"},
        {&WindowSymbols::ready_mouse_drag, "ready-mouse-drag?"},
        {&WindowSymbols::activate_cursor, "activate-cursor"},
        {&WindowSymbols::mouse_move_system, "mouse-move-system"},
        {&WindowSymbols::mouse_drag_system, "mouse-drag-system"},
    };
    for (const Entry& e : entries) wsym.*e.field = define_global(e.name, no_value);
}

}  // namespace tolvar
