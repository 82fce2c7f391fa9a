// Font specs as font records.
#include "graphics/fonts.h"

#include <cstring>

#include "core/strings.h"

namespace tolvar {

// The Windows faces of the Macintosh font numbers 0 to 24.
static const char* const face_table[25] = {
    "MS Sans Serif", "MS Sans Serif", "MS Sans Serif", "MS Sans Serif", "Courier New", "System", "Roman",
    "System", "System", "Times New Roman", "System", "Wingdings", "System", "System", "System",
    "System", "Arial", "System", "System", "System", "Times New Roman", "Arial", "Courier New",
    "Wingdings", "System",
};

static Value nth_element(Value list, int n) {
    for (; n > 0 && is_pair(list); --n) list = cdr(list);
    return is_pair(list) ? car(list) : nil;
}

FontRecord font_record_from_spec(Value spec) {
    FontRecord r{};
    Value face = nth_element(spec, 0);
    const char* name;
    if (is_fixnum(face)) {
        int16_t number = static_cast<int16_t>(face & 0xFFFF);
        name = face_table[number >= 0 && number <= 24 ? number : 1];
    } else if (tag_of(face) == T_STRING) {
        name = string_chars(face);
    } else {
        name = face_table[1];
    }
    size_t n = std::strlen(name);
    if (n > 31) n = 31;
    std::memcpy(r.face, name, n);
    r.face[n] = 0;
    r.face_length = static_cast<uint8_t>(n);
    r.size = static_cast<int16_t>(nth_element(spec, 1) & 0xFFFF);
    r.style = static_cast<int16_t>(nth_element(spec, 2) & 0xFFFF);
    return r;
}

}  // namespace tolvar
