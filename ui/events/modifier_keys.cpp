// The modifier-key primitives: the state of Shift, Caps Lock, Alt and Ctrl
// at the moment of the call. Ctrl is this platform's menu-shortcut key;
// there is no command key.
#include <windows.h>

#include "core/registration.h"
#include "ui/modules.h"

namespace tolvar {

namespace {

bool key_down(int virtual_key) { return GetKeyState(virtual_key) < 0; }

Value p_shift_key() { return truth(key_down(VK_SHIFT)); }
Value p_capslock_key() { return truth(GetKeyState(VK_CAPITAL) & 1); }
Value p_option_key() { return truth(key_down(VK_MENU)); }
Value p_control_key() { return truth(key_down(VK_CONTROL)); }
Value p_cmd_key() { return nil; }
Value p_menu_key() { return truth(key_down(VK_CONTROL)); }

}  // namespace

void modifier_keys_module_init() {
    register_subr0("shift-key?", p_shift_key);
    register_subr0("capslock-key?", p_capslock_key);
    register_subr0("option-key?", p_option_key);
    register_subr0("control-key?", p_control_key);
    register_subr0("cmd-key?", p_cmd_key);
    register_subr0("menu-key?", p_menu_key);
}

}  // namespace tolvar
