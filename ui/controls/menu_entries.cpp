// The entries of menu objects in their parents' Windows menus: positions,
// texts, showing and hiding, the enabled, checked and separator states, the
// title and the accelerator. An operation on an object without entry (the
// root, the bar, a pop-up, a menu of the bar that is not shown, a hidden
// submenu) changes no Windows menu.
#include <cstdio>
#include <cstring>

#include "core/host.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "core/value_text.h"
#include "ui/controls/menu_object.h"

namespace tolvar {

static HWND frame() { return static_cast<HWND>(frame_window); }

uint32_t menu_item_position(const MenuObject* menu) {
    const MenuObject* parent = menu->parent;
    if (!parent) return 1;
    uint32_t position = parent->placeholder ? 2 : 1;
    for (const MenuObject* s = parent->first_child; s && s != menu; s = s->next_sibling) {
        if (s->has_entry) ++position;
    }
    return position;
}

Value menu_shortcut(Value accelerator) {
    Value a = accelerator;
    if (is_pair(a) && is_pair(car(a))) a = car(a);
    if (!is_pair(a) || car(a) != menu_symbols.kw_menu) return nil;
    Value rest = cdr(a);
    if (!is_pair(rest) || cdr(rest) != nil || !is_string(car(rest))) return nil;
    return car(rest);
}

void menu_entry_text(MenuObject* menu, char (&text)[256]) {
    RootedValue resolved(menu->get_title());
    size_t length = 0;
    if (is_true_value(resolved)) {
        const char* t = is_string(resolved) ? string_chars(resolved) : value_to_text(resolved);
        length = strnlen(t, sizeof text - 1);
        std::memcpy(text, t, length);
    }
    text[length] = 0;
    if (!menu->item) return;
    Value shortcut = menu_shortcut(menu->accelerator);
    if (shortcut != nil) std::snprintf(text + length, sizeof text - length, "\tCtrl+%s", string_chars(shortcut));
}

// The entry's state flags; those of a submenu entry without the count of
// its entries; 0 without entry.
static UINT entry_state(const MenuObject* menu) {
    if (!menu->has_entry) return 0;
    UINT state = GetMenuState(menu->parent->menu_handle, menu_item_position(menu) - 1, MF_BYPOSITION);
    if (state == 0xFFFFFFFF) return 0;
    return state & MF_POPUP ? state & 0xFF : state;
}

void MenuObject::show() {
    if (shown) return;
    shown = 1;
    if (is_bar()) {
        SetMenu(frame(), menu_handle);
        return;
    }
    if (!parent) return;
    if (!item && !has_entry && menu_handle && !parent->is_root()) {
        char text[256];
        menu_entry_text(this, text);
        if (!parent || !parent->menu_handle) return;
        UINT_PTR submenu = reinterpret_cast<UINT_PTR>(menu_handle);
        if (parent->is_bar()) {
            // Last in the bar, in the Windows menu and in the child list.
            unlink();
            link_last();
            has_entry = AppendMenuA(parent->menu_handle, MF_POPUP, submenu, text);
            if (parent->placeholder) {
                RemoveMenu(parent->menu_handle, 0, MF_BYPOSITION);
                parent->placeholder = 0;
            }
        } else {
            // A submenu shown again takes back its place.
            has_entry = InsertMenuA(parent->menu_handle, menu_item_position(this) - 1, MF_BYPOSITION | MF_POPUP,
                                    submenu, text);
        }
    }
    for (MenuObject* c = first_child; c; c = c->next_sibling) c->show();
}

void MenuObject::hide() {
    if (!shown) return;
    shown = 0;
    if (is_bar()) {
        SetMenu(frame(), nullptr);
        return;
    }
    // Items keep their entries; the children are not hidden.
    if (item || !has_entry) return;
    RemoveMenu(parent->menu_handle, menu_item_position(this) - 1, MF_BYPOSITION);
    has_entry = 0;
}

void MenuObject::enable() {
    if (has_entry) EnableMenuItem(parent->menu_handle, menu_item_position(this) - 1, MF_BYPOSITION | MF_ENABLED);
}

void MenuObject::disable() {
    if (has_entry) EnableMenuItem(parent->menu_handle, menu_item_position(this) - 1, MF_BYPOSITION | MF_GRAYED);
}

// Enabled when no entry from here up to the bar is grayed.
bool MenuObject::is_enabled() {
    for (const MenuObject* m = this; m && m->role_ == MEMBER; m = m->parent) {
        if (entry_state(m) & MF_GRAYED) return false;
    }
    return true;
}

void MenuObject::set_checked(bool checked) {
    if (has_entry) {
        CheckMenuItem(parent->menu_handle, menu_item_position(this) - 1,
                      MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

bool MenuObject::is_checked() { return entry_state(this) & MF_CHECKED; }

bool MenuObject::is_separator_entry() { return entry_state(this) & MF_SEPARATOR; }

// A submenu's entry is taken out and a separator put in its place, so that
// Windows does not destroy the submenu the object still owns.
void MenuObject::make_separator_entry() {
    if (!has_entry) return;
    UINT position = menu_item_position(this) - 1;
    if (menu_handle) {
        RemoveMenu(parent->menu_handle, position, MF_BYPOSITION);
        has_entry = InsertMenuA(parent->menu_handle, position, MF_BYPOSITION | MF_SEPARATOR, command_id, nullptr);
    } else {
        ModifyMenuA(parent->menu_handle, position, MF_BYPOSITION | MF_SEPARATOR, command_id, nullptr);
    }
}

// The entry gets the current text; of its state only the grayed bit stays.
void MenuObject::rewrite_entry() {
    char text[256];
    menu_entry_text(this, text);
    if (!has_entry) return;
    UINT position = menu_item_position(this) - 1;
    UINT grayed = entry_state(this) & MF_GRAYED;
    if (item || !menu_handle) {
        ModifyMenuA(parent->menu_handle, position, MF_BYPOSITION | MF_STRING | grayed, command_id, text);
    } else {
        ModifyMenuA(parent->menu_handle, position, MF_BYPOSITION | MF_POPUP | grayed,
                    reinterpret_cast<UINT_PTR>(menu_handle), text);
    }
}

void MenuObject::set_title(Value new_title, int) {
    title = new_title;
    rewrite_entry();
    if (parent && parent->is_bar()) DrawMenuBar(frame());
}

void MenuObject::set_accelerator(Value value) {
    accelerator = value;
    if (item && menu_shortcut(value) != nil) rewrite_entry();
}

}  // namespace tolvar
