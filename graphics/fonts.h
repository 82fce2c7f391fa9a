// Fonts: the native font record a window keeps.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

// A font by face name, size and style bits (1 bold, 2 italic, 4 underline,
// 128 strike-out; other bits are carried along).
struct FontRecord {
    int16_t style;
    int16_t size;         // character height in pixels
    uint8_t face_length;
    char face[32];        // at most 31 characters, zero-terminated
};

// A font spec (face size style): the face from a string (cut to 31
// characters) or a font number (through the face table); size and style
// are the low 16 bits of the second and third elements.
FontRecord font_record_from_spec(Value spec);

}  // namespace tolvar
