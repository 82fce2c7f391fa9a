// Colours: QuickDraw's RGBColor, the language's colour value (red green
// blue), Windows colour references, and the snapping of colours to the
// palette of an 8-bit display.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"

namespace tolvar {

struct RGBColor {
    uint16_t red, green, blue;
};
inline bool operator==(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

constexpr RGBColor rgb_black{0, 0, 0};
constexpr RGBColor rgb_white{65535, 65535, 65535};
constexpr RGBColor rgb_light_gray{0xC0C0, 0xC0C0, 0xC0C0};  // 0xC0C0C0

// Each element's low 16 bits, no type check; elements the value lacks
// read as 0.
RGBColor value_to_rgb_color(Value colour);
Value rgb_color_to_value(const RGBColor& c);

// Each 8-bit channel c becomes c * 257.
RGBColor colorref_to_rgb_color(COLORREF c);
// The high byte of each channel, never a palette reference.
inline COLORREF rgb_high_bytes(const RGBColor& c) { return RGB(c.red >> 8, c.green >> 8, c.blue >> 8); }

// The colour reference drawing uses: the high bytes, or, while the
// application palette exists, the index of the palette entry nearest to
// the colour snapped to the palette's colours.
COLORREF rgb_color_to_colorref(const RGBColor& c);

// A colour moved onto the colours the application palette holds: 16 levels
// a channel, then the 6-level cube unless it is a gray or has two channels
// at 0, then the static colours for the few cube colours the palette lacks.
COLORREF snap_to_system_palette(COLORREF c);

}  // namespace tolvar
