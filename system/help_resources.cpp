#include "system/help_resources.h"

namespace tolvar {

int32_t help_entry_size(const uint8_t* data, int32_t size, int32_t at) {
    if (at < 0 || at + 5 > size) return 0;
    int32_t length = static_cast<int8_t>(data[at + 4]);
    if (length < 0) return 0;
    int32_t entry = 4 + ((length + 2) & ~1);
    return at + 5 + length <= size ? entry : 0;
}

int16_t help_entry_offset(const uint8_t* data, int32_t size, int32_t n) {
    int32_t at = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t entry = help_entry_size(data, size, at);
        if (entry == 0) break;
        at += entry;
    }
    return static_cast<int16_t>(at);
}

int16_t help_entry_number(const uint8_t* data, int32_t size, int32_t offset) {
    int32_t count = 0;
    for (int32_t rest = offset, at = 0; rest > 0; ++count) {
        int32_t entry = help_entry_size(data, size, at);
        if (entry == 0) break;
        rest -= entry;
        at += entry;
    }
    return static_cast<int16_t>(count);
}

}  // namespace tolvar
