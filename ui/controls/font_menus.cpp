#include "ui/controls/font_menus.h"

#include "core/errors.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "library/lists.h"
#include "ui/controls/menu_command_ids.h"
#include "ui/controls/menu_object.h"

namespace tolvar {

void add_font_items(MenuObject* menu) {
    if (!menu->menu_handle) return;
    Value fonts_symbol = find_symbol("Fonts");
    if (!is_symbol(fonts_symbol)) return;
    for (Value l = symbol_global_value(fonts_symbol); is_pair(l); l = cdr(l)) {
        if (!is_string(car(l))) continue;
        AppendMenuA(menu->menu_handle, MF_STRING, take_menu_command_id(), string_chars(car(l)));
    }
}

// An entry's text is read in at most 32 characters.
void update_menu_font(MenuObject* menu, Value names) {
    if (names != nil && !is_pair(names)) raise_error(ERR_TYPE, names);
    RootedValue kept(names);
    for (int i = GetMenuItemCount(menu->menu_handle) - 1; i >= 0; --i) {
        char text[33] = "";
        GetMenuStringA(menu->menu_handle, i, text, sizeof text, MF_BYPOSITION);
        bool listed = list_member(make_string_from_c(text), kept, nil, nil) != nil;
        CheckMenuItem(menu->menu_handle, i, MF_BYPOSITION | (listed ? MF_CHECKED : MF_UNCHECKED));
    }
}

}  // namespace tolvar
