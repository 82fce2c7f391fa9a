// The image's symbolic conversions: functions of the image (a method of
// the current object's class or a global function) that turn its own
// notations into types, positions, sizes, colours, fonts and alignments.
// Each applies the value of its symbol, as seen from the current object,
// and converts the answer; an answer of the wrong shape reads as 0 where
// it falls short, as every point, colour and font conversion does.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"
#include "graphics/colours.h"
#include "graphics/fonts.h"

namespace tolvar {

// The answer's low 16 bits, signed.
int16_t symbolic_type(Value v);
// A point value: x is its horizontal part.
POINT symbolic_position(Value v, int32_t width, int32_t height, int16_t type);
// A point value: x is the width, y the height.
POINT symbolic_size(Value v);
// The unconverted value is first assigned to the reference symbol (a slot
// of the current object) unless the reference is nil.
RGBColor symbolic_color(Value v, Value reference);
FontRecord symbolic_font(Value v);
// The answer unchanged.
Value symbolic_alignment(Value v);

}  // namespace tolvar
