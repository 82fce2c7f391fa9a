#include "ui/controls/menu_command_ids.h"

#include <windows.h>

#include <bitset>

#include "core/errors.h"
#include "core/value.h"
#include "ui/controls/menu_object.h"

namespace tolvar {

uint32_t next_menu_command_id = FIRST_MENU_COMMAND_ID;

// Until the counter first passes the last id every id is new. From then on
// an id is given only when no entry holds it: the held ids are gathered
// from the menus when a pass over the range begins, and each id given is
// added; an id freed during a pass waits for the next pass.
static bool counter_wrapped = false;
static std::bitset<LAST_MENU_COMMAND_ID + 1> held_ids;

// The ids of the items and of every entry of the Windows menus (the font
// entries among them) under the menu.
static void gather_held_ids(const MenuObject* menu) {
    if (menu->item && menu->command_id <= LAST_MENU_COMMAND_ID) held_ids.set(menu->command_id);
    if (menu->menu_handle) {
        int count = GetMenuItemCount(menu->menu_handle);
        for (int i = 0; i < count; ++i) {
            UINT id = GetMenuItemID(menu->menu_handle, i);
            if (id <= LAST_MENU_COMMAND_ID) held_ids.set(id);
        }
    }
    for (const MenuObject* c = menu->first_child; c; c = c->next_sibling) gather_held_ids(c);
}

static void begin_pass() {
    next_menu_command_id = FIRST_MENU_COMMAND_ID;
    held_ids.reset();
    if (root_menu) gather_held_ids(root_menu);
    if (menu_bar) gather_held_ids(menu_bar);
}

uint32_t take_menu_command_id() {
    if (!counter_wrapped) {
        if (next_menu_command_id <= LAST_MENU_COMMAND_ID) return next_menu_command_id++;
        counter_wrapped = true;
        begin_pass();
    }
    // The pass under way, then one whole pass over fresh held ids.
    for (int pass = 0; pass < 2; ++pass) {
        for (; next_menu_command_id <= LAST_MENU_COMMAND_ID; ++next_menu_command_id) {
            if (!held_ids[next_menu_command_id]) {
                held_ids.set(next_menu_command_id);
                return next_menu_command_id++;
            }
        }
        begin_pass();
    }
    raise_error(ERR_MEMORY, nil);
}

void reset_menu_command_ids() {
    next_menu_command_id = FIRST_MENU_COMMAND_ID;
    counter_wrapped = false;
    held_ids.reset();
}

}  // namespace tolvar
