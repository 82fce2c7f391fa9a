// Menu commands: the entries chosen in the frame window's menu bar (its
// WM_COMMAND and WM_INITMENUPOPUP) and in the pop-up menus of windows.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"

namespace tolvar {

class MenuObject;
class WindowObject;

// The command of a menu entry: a font entry sends set-text-font with its
// name to the focus window, an item shows the watch cursor and is sent
// select. False when no menu object owns the id.
bool dispatch_menu_command(uint32_t id);

// Before a menu of the bar opens, it is sent update.
void send_menu_update(HMENU opening);

// Shows the menu at (x, y) in the window's client area and tracks it until
// the user chooses or dismisses. The chosen item's language object, or nil:
// dismissed, an id no menu object owns, or a font entry (sent as
// set-text-font to the focus window). The flags change nothing.
Value popup_menu_at(WindowObject* window, MenuObject* menu, int32_t x, int32_t y, Value flags);

// popup-select (menu, point, flags) on obj-window.
void register_popup_select(Value window_class);

}  // namespace tolvar
