// The key codes of the special keys, as the image's system-key-down sees
// them: the Macintosh character codes of the editing and arrow keys, 256
// plus the Macintosh virtual key code for the function keys, the ASCII
// codes of letters, digits and punctuation.
#pragma once

#include <cstdint>

namespace tolvar {

// The code of a Windows virtual key, 0 when the key has none. With the
// extended-key bit, Return is the keypad's Enter (3) and End is 4.
uint16_t system_key_code(uint32_t virtual_key, bool extended);

// A WM_KEYDOWN or WM_SYSKEYDOWN with a key code is offered to the image's
// system-key-down (when it has one) unless it is a letter or digit typed
// without Ctrl or Alt, which comes as a character instead. True when the
// answer is not nil: the key is consumed, neither translated nor
// dispatched.
bool handle_system_key(uint32_t message, uint32_t virtual_key, int32_t key_data);

}  // namespace tolvar
