#include "ui/window/window_symbols.h"

#include "core/symbols.h"

namespace tolvar {

WindowSymbols wsym;

void intern_window_symbols() {
    auto s = [](const char* name) { return define_global(name, no_value); };
    wsym.parent = s("parent");
    wsym.title = s("title");
    wsym.effect = s("effect");
    wsym.size = s("size");
    wsym.type = s("type");
    wsym.position = s("position");
    wsym.color = s("color");
    wsym.color_fore = s("color-fore");
    wsym.font = s("font");
    wsym.floating = s("floating?");
    wsym.close_box = s("close-box?");
    wsym.frame = s("frame?");
    wsym.erase = s("erase?");
    wsym.opaque = s("opaque?");
    wsym.scroll = s("scroll?");
    wsym.hide_on_close = s("hide-on-close?");
    wsym.transfer_mode = s("transfer-mode");
    wsym.can_double_click = s("can-double-click?");
    wsym.zoom_factor = s("zoom-factor");
    wsym.transparent = s("transparent?");
    wsym.closed_zone = s("closed-zone?");
    wsym.virtual_rect = s("virtual-rect");
    wsym.symbolic_type = s("symbolic-type");
    wsym.symbolic_position = s("symbolic-position");
    wsym.symbolic_size = s("symbolic-size");
    wsym.symbolic_color = s("symbolic-color");
    wsym.symbolic_font = s("symbolic-font");
    wsym.symbolic_alignment = s("symbolic-alignment");
    wsym.color_ref = s("color-ref");
    wsym.color_fore_ref = s("color-fore-ref");
    wsym.handles_keys = s("handles-keys?");
    wsym.handles_mouse = s("handles-mouse?");
    wsym.get_handles_mouse = s("get-handles-mouse?");
    wsym.editor_selectable = s("editor-selectable?");
    wsym.point_in_click_zone = s("point-in-click-zone?");
    wsym.thickness = s("thickness");
    wsym.activate = s("activate");
    wsym.deactivate = s("deactivate");
    wsym.expose = s("expose");
    wsym.deexpose = s("deexpose");
    wsym.activate_focus = s("activate-focus");
    wsym.deactivate_focus = s("deactivate-focus");
    wsym.default_mouse_down = s("default-mouse-down");
    wsym.position_update = s("position-update");
    wsym.size_update = s("size-update");
    wsym.adjust_scroll = s("adjust-scroll");
    wsym.drag = s("drag");
    wsym.mouse_reposition = s("mouse-reposition");
    wsym.enter_mouse = s("enter-mouse");
    wsym.exit_mouse = s("exit-mouse");
    wsym.ready_mouse_drag = s("ready-mouse-drag?");
    wsym.get_draggable = s("get-draggable?");
    wsym.activate_cursor = s("activate-cursor");
    wsym.mouse_move_system = s("mouse-move-system");
    wsym.mouse_drag_system = s("mouse-drag-system");
}

}  // namespace tolvar
