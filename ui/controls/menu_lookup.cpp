// Finding menu objects: behind a language value, by command id, by name.
#include "core/errors.h"
#include "library/native_links.h"
#include "library/number_arguments.h"
#include "ui/controls/menu_object.h"

namespace tolvar {

MenuObject* menu_of_value(Value object) {
    ObjectCore* native = object_to_cpp_object(object);
    if (!native->is_menu()) raise_error(ERR_TYPE, object);
    return static_cast<MenuObject*>(native);
}

Value menu_language_object(const MenuObject* menu) { return menu ? menu->language_object : nil; }

// The entries of a font menu, from the last to the first.
static bool holds_entry_id(HMENU menu, uint32_t id) {
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        if (GetMenuItemID(menu, i) == id) return true;
    }
    return false;
}

MenuObject* menu_find_by_id(MenuObject* menu, uint32_t id) {
    if (!menu) return nullptr;
    if (menu->item && menu->command_id == id) return menu;
    for (MenuObject* c = menu->first_child; c; c = c->next_sibling) {
        if (c->font_menu) {
            if (holds_entry_id(c->menu_handle, id)) return c;
        } else if (MenuObject* found = menu_find_by_id(c, id)) {
            return found;
        }
    }
    return nullptr;
}

// Names are symbols or integers, the same when they are the same value.
static bool same_name(Value a, Value b) {
    if (a == b) return true;
    return is_integer_or_long(a) && is_integer_or_long(b) && value_to_long(a) == value_to_long(b);
}

MenuObject* menu_named(MenuObject* menu, Value name) {
    if (!menu || name == nil) return menu;
    if (is_symbol(name) || is_integer_or_long(name)) {
        for (MenuObject* c = menu->first_child; c; c = c->next_sibling) {
            if (same_name(c->name, name)) return c;
        }
        return nullptr;
    }
    if (!is_pair(name)) return nullptr;
    Value step = name;
    for (; is_pair(step) && menu; step = cdr(step)) menu = menu_named(menu, car(step));
    return menu && step != nil ? menu_named(menu, step) : menu;
}

}  // namespace tolvar
