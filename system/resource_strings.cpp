// Strings, string lists and patterns from resources.
#include <cstring>

#include "core/handles.h"
#include "core/strings.h"
#include "system/resource_manager.h"

namespace tolvar {

Handle GetString(int16_t id) { return GetResource(make_res_type("STR "), id); }

// A string list: a big-endian count, then that many counted strings. A list
// whose strings run past its data yields nothing for them.
void GetIndString(uint8_t* out, int16_t id, int16_t index) {
    // Emptied before any check, so every early return leaves a zero-length string, which
    // get_ind_string_value then turns into an empty one.
    out[0] = 0;
    if (index <= 0) return;
    Handle h = GetResource(make_res_type("STR#"), id);
    if (h == 0) return;
    int32_t size = GetHandleSize(h);
    if (size < 2) return;
    HandleLock lock(h);
    const uint8_t* bytes = lock.bytes();
    if (index > static_cast<int16_t>(read_be16(bytes))) return;
    int32_t at = 2;
    // Each step skips a length byte and its text: if the first string has length 3, the second
    // starts at 2 + 1 + 3 = 6.
    for (int16_t i = 1; i < index && at < size; ++i) at += 1 + bytes[at];
    // A last string that ends exactly at size is accepted; one byte more and out stays empty.
    if (at >= size || at + 1 + bytes[at] > size) return;
    std::memcpy(out, bytes + at, 1u + bytes[at]);
}

// Unlike GetIndString, a failure leaves out untouched, so a caller must fill its 8 bytes
// beforehand if it needs a fallback. Id 0 is answered from the built-in patterns without a
// resource lookup.
void GetIndPattern(uint8_t* out, int16_t id, int16_t index) {
    if (index <= 0) return;
    if (id == 0) {
        switch (index) {
        case 1: std::memset(out, 0xFF, 8); return;
        case 4:
            for (int i = 0; i < 8; ++i) out[i] = (i % 2 == 0) ? 0xAA : 0x55;
            return;
        case 20: std::memset(out, 0x00, 8); return;
        default: return;
        }
    }
    Handle h = GetResource(make_res_type("PAT#"), id);
    if (h == 0) return;
    int32_t size = GetHandleSize(h);
    if (size < 2) return;
    HandleLock lock(h);
    // Patterns are 8 bytes each after the 2-byte count: index 3 starts at 18 and needs a size of
    // at least 26.
    int32_t at = 2 + 8 * (index - 1);
    if (read_be16(lock.bytes()) < index || at + 8 > size) return;
    std::memcpy(out, lock.bytes() + at, 8);
}

Value get_ind_string_value(int16_t id, int16_t index) {
    uint8_t text[256];
    GetIndString(text, id, index);
    return make_string_from_bytes(reinterpret_cast<const char*>(text + 1), text[0]);
}

Value res_type_to_string(ResType type) { return ostype_to_value(type); }

}  // namespace tolvar
