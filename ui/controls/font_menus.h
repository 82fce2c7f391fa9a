// Font menus: menus whose entries are the names of the installed fonts.
// The entries have no menu object of their own; a command id among them is
// found through their menu (menu_find_by_id).
#pragma once

#include "core/value.h"

namespace tolvar {

class MenuObject;

// Appends an entry, with a new command id, for each name of the global
// Fonts, in list order.
void add_font_items(MenuObject* menu);

// Checks the entries whose text is equal? to a name of the list and
// unchecks the others. Error 2 with the value when it is no list.
void update_menu_font(MenuObject* menu, Value names);

}  // namespace tolvar
