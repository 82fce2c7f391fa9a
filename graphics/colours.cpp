#include "graphics/colours.h"

#include "graphics/palette.h"
#include "library/lists.h"

namespace tolvar {

RGBColor value_to_rgb_color(Value colour) {
    uint16_t c[3] = {0, 0, 0};
    for (int i = 0; i < 3 && is_pair(colour); ++i, colour = cdr(colour)) c[i] = static_cast<uint16_t>(car(colour));
    return RGBColor{c[0], c[1], c[2]};
}

Value rgb_color_to_value(const RGBColor& c) {
    return list_from_args(make_fixnum(c.red), make_fixnum(c.green), make_fixnum(c.blue));
}

RGBColor colorref_to_rgb_color(COLORREF c) {
    return RGBColor{static_cast<uint16_t>(GetRValue(c) * 257), static_cast<uint16_t>(GetGValue(c) * 257),
                    static_cast<uint16_t>(GetBValue(c) * 257)};
}

COLORREF rgb_color_to_colorref(const RGBColor& c) {
    COLORREF plain = rgb_high_bytes(c);
    if (!application_palette) return plain;
    return PALETTEINDEX(GetNearestPaletteIndex(application_palette, snap_to_system_palette(plain)));
}

namespace {

struct Snap {
    uint8_t r, g, b;
    uint8_t to_r, to_g, to_b;
};

// The cube colours the palette replaces by a static colour, by red first.
constexpr Snap static_colour_snaps[] = {
    {0, 102, 0, 0, 128, 0},         {0, 102, 102, 0, 128, 128},     {0, 0, 102, 0, 0, 128},
    {102, 0, 0, 128, 0, 0},         {102, 0, 102, 128, 0, 128},     {102, 102, 0, 128, 128, 0},
    {153, 204, 255, 164, 200, 240}, {204, 255, 204, 192, 220, 192}, {255, 255, 204, 255, 251, 240},
    {187, 187, 187, 192, 192, 192}, {170, 170, 170, 160, 160, 164}, {119, 119, 119, 128, 128, 128},
};

int sixteen_levels(int c) { return (c + 8) / 17 * 17; }
int six_levels(int c) { return (c + 25) / 51 * 51; }

}  // namespace

COLORREF snap_to_system_palette(COLORREF c) {
    int r = sixteen_levels(GetRValue(c)), g = sixteen_levels(GetGValue(c)), b = sixteen_levels(GetBValue(c));
    bool gray = r == g && g == b;
    bool two_zero = (r == 0) + (g == 0) + (b == 0) >= 2;
    if (!gray && !two_zero) r = six_levels(r), g = six_levels(g), b = six_levels(b);
    for (const Snap& s : static_colour_snaps) {
        if (s.r == r && s.g == g && s.b == b) return RGB(s.to_r, s.to_g, s.to_b);
    }
    return RGB(r, g, b);
}

}  // namespace tolvar
