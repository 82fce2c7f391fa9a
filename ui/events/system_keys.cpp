#include "ui/events/system_keys.h"

#include <windows.h>

#include <array>

#include "core/eval.h"
#include "library/characters.h"
#include "ui/events/message_symbols.h"

namespace tolvar {

namespace {

constexpr std::array<uint16_t, 256> make_key_codes() {
    std::array<uint16_t, 256> t{};
    t[VK_BACK] = 8;
    t[VK_TAB] = 9;
    t[VK_RETURN] = 13;
    t[VK_ESCAPE] = 27;
    t[VK_SPACE] = 32;
    t[VK_PRIOR] = 11;
    t[VK_NEXT] = 12;
    t[VK_END] = 4;
    t[VK_HOME] = 1;
    t[VK_LEFT] = 28;
    t[VK_UP] = 30;
    t[VK_RIGHT] = 29;
    t[VK_DOWN] = 31;
    t[VK_INSERT] = 5;
    t[VK_DELETE] = 127;
    for (int k = '0'; k <= '9'; ++k) t[k] = static_cast<uint16_t>(k);
    for (int k = 'A'; k <= 'Z'; ++k) t[k] = static_cast<uint16_t>(k);
    for (int k = 0; k <= 9; ++k) t[VK_NUMPAD0 + k] = static_cast<uint16_t>('0' + k);
    t[VK_MULTIPLY] = '*';
    t[VK_ADD] = '+';
    t[VK_SUBTRACT] = '-';
    t[VK_DECIMAL] = '.';
    t[VK_DIVIDE] = '/';
    // F1 to F15: 256 plus the Macintosh virtual key codes.
    const uint16_t function_keys[15] = {378, 376, 355, 374, 352, 353, 354, 356, 357, 365, 359, 367, 361, 363, 369};
    for (int k = 0; k < 15; ++k) t[VK_F1 + k] = function_keys[k];
    const uint8_t punctuation[][2] = {{0xBA, ';'}, {0xBB, '='}, {0xBC, ','}, {0xBD, '-'}, {0xBE, '.'},
                                      {0xBF, '/'}, {0xC0, '`'}, {0xDB, '['}, {0xDC, '\\'}, {0xDD, ']'}};
    for (const auto& p : punctuation) t[p[0]] = p[1];
    return t;
}

constexpr std::array<uint16_t, 256> key_codes = make_key_codes();

constexpr int32_t EXTENDED_KEY = 1 << 24;

bool held(int virtual_key) { return GetKeyState(virtual_key) < 0; }

}  // namespace

uint16_t system_key_code(uint32_t virtual_key, bool extended) {
    if (extended && virtual_key == VK_RETURN) return 3;
    if (extended && virtual_key == VK_END) return 4;
    return virtual_key < key_codes.size() ? key_codes[virtual_key] : 0;
}

bool handle_system_key(uint32_t message, uint32_t virtual_key, int32_t key_data) {
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return false;
    uint16_t code = system_key_code(virtual_key, (key_data & EXTENDED_KEY) != 0);
    if (code == 0) return false;
    if (!held(VK_CONTROL) && !held(VK_MENU) && code < 256 && is_alphanumeric(static_cast<uint8_t>(code))) return false;
    // An image without the hook gets its keys as Windows gives them.
    Value hook = symbol_value(msym.system_key_down);
    if (hook == no_value) return false;
    return apply_value(hook, make_fixnum(code)) != nil;
}

}  // namespace tolvar
