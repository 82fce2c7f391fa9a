#include "ui/events/menu_commands.h"

#include "core/current_object.h"
#include "core/eval.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "graphics/cursors.h"
#include "graphics/geometry.h"
#include "library/classes.h"
#include "ui/controls/menu_object.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/window_object.h"

namespace tolvar {

// The entry's text, at most 32 characters, to the focus window.
static void send_font_choice(MenuObject* font_menu, uint32_t id) {
    char name[33] = "";
    GetMenuStringA(font_menu->menu_handle, id, name, sizeof name, MF_BYCOMMAND);
    WindowObject* focus = get_focus_window();
    if (!focus) return;
    send_to_object_protected(focus->language_object, define_global("set-text-font", no_value), make_string_from_c(name));
}

bool dispatch_menu_command(uint32_t id) {
    MenuObject* chosen = menu_find_by_id(root_menu, id);
    if (!chosen) return false;
    if (chosen->font_menu) {
        send_font_choice(chosen, id);
    } else {
        show_watch_cursor();
        send_to_object_protected(chosen->language_object, define_global("select", no_value), nil);
    }
    return true;
}

void send_menu_update(HMENU opening) {
    if (!root_menu || !menu_bar) return;
    for (MenuObject* m = menu_bar->first_child; m; m = m->next_sibling) {
        if (m->menu_handle == opening) {
            send_to_object_protected(m->language_object, menu_symbols.update);
            return;
        }
    }
}

// The command comes from the tracking itself: nothing is posted, so no
// older WM_COMMAND in the queue can be taken for it.
Value popup_menu_at(WindowObject* window, MenuObject* menu, int32_t x, int32_t y, Value) {
    POINT at{x, y};
    ClientToScreen(window->hwnd, &at);
    UINT id = static_cast<UINT>(TrackPopupMenu(menu->menu_handle, TPM_RETURNCMD, at.x, at.y, 0, window->hwnd, nullptr));
    if (!id) return nil;
    MenuObject* chosen = menu_find_by_id(root_menu, id);
    if (!chosen) return nil;
    if (chosen->font_menu) {
        send_font_choice(chosen, id);
        return nil;
    }
    return menu_language_object(chosen);
}

static Value m_popup_select(Value menu, Value point, Value flags) {
    WindowObject* window = window_of(self);
    POINT at = point_from_value(point);
    return popup_menu_at(window, menu_of_value(menu), at.x, at.y, flags);
}

void register_popup_select(Value window_class) { register_method3(window_class, "popup-select", m_popup_select); }

}  // namespace tolvar
