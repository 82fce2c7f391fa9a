// The command ids of menu entries: what WM_COMMAND carries back when the user
// chooses an entry. Windows reports the id in 16 bits, so the ids run from
// 10,000 to 65,535; past the last the counter starts again at the first,
// skipping the ids that entries still hold.
#pragma once

#include <cstdint>

namespace tolvar {

constexpr uint32_t FIRST_MENU_COMMAND_ID = 10000;
constexpr uint32_t LAST_MENU_COMMAND_ID = 0xFFFF;

// The id the next entry takes.
extern uint32_t next_menu_command_id;

// A free id for a new item or font entry. Error 9 with nil when every id
// is held.
uint32_t take_menu_command_id();

// Back to the first id, none held (the module's initialisation).
void reset_menu_command_ids();

}  // namespace tolvar
