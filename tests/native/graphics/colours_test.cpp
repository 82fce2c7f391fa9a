// Colour values and references, the snap to the 8-bit palette, and the
// application palette under the display seam.
#include "graphics/colours.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#include "graphics/seams.h"
#include "library/lists.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using tolvar::test::DibSurface;

class Colours : public tolvar::test::ZonesTest {};

TEST_F(Colours, ValuesAndReferences) {
    EXPECT_EQ(value_to_rgb_color(list_from_args(make_fixnum(65535), make_fixnum(32768), make_fixnum(0))),
              (RGBColor{65535, 32768, 0}));
    // Elements beyond 16 bits are cut; missing ones read as 0.
    EXPECT_EQ(value_to_rgb_color(list_from_args(make_fixnum(65536 + 7), make_fixnum(1))), (RGBColor{7, 1, 0}));
    EXPECT_EQ(value_to_rgb_color(nil), (RGBColor{0, 0, 0}));
    EXPECT_EQ(value_to_rgb_color(make_fixnum(5)), (RGBColor{0, 0, 0}));
    EXPECT_EQ(colorref_to_rgb_color(RGB(255, 128, 1)), (RGBColor{65535, 32896, 257}));
    ASSERT_EQ(application_palette, nullptr);
    EXPECT_EQ(rgb_color_to_colorref(RGBColor{65535, 32768, 0}), RGB(255, 128, 0));
    EXPECT_EQ(rgb_color_to_colorref(RGBColor{255, 511, 65280}), RGB(0, 1, 255));
}

TEST_F(Colours, SnapToSystemPalette) {
    struct Case {
        COLORREF in, out;
    } cases[] = {
        {RGB(0, 0, 100), RGB(0, 0, 128)},        // 16 levels give 102, two channels 0: the static navy
        {RGB(17, 17, 17), RGB(17, 17, 17)},      // grays keep 16 levels
        {RGB(40, 40, 40), RGB(34, 34, 34)},
        {RGB(0, 0, 200), RGB(0, 0, 204)},        // two zero channels keep 16 levels
        {RGB(0, 0, 190), RGB(0, 0, 187)},
        {RGB(10, 100, 200), RGB(0, 102, 204)},   // 16 then 6 levels
        {RGB(100, 100, 0), RGB(128, 128, 0)},    // the cube's 102s become the static 128s
        {RGB(100, 0, 0), RGB(128, 0, 0)},
        {RGB(0, 100, 100), RGB(0, 128, 128)},
        {RGB(150, 200, 250), RGB(164, 200, 240)},
        {RGB(200, 250, 200), RGB(192, 220, 192)},
        {RGB(250, 250, 200), RGB(255, 251, 240)},
        {RGB(187, 187, 187), RGB(192, 192, 192)},
        {RGB(170, 170, 170), RGB(160, 160, 164)},
        {RGB(119, 119, 119), RGB(128, 128, 128)},
        {RGB(255, 255, 255), RGB(255, 255, 255)},
        {RGB(255, 8, 8), RGB(255, 0, 0)},        // 8 is 0 in 16 levels
        {RGB(255, 20, 40), RGB(255, 0, 51)},     // 17 and 34 go to the cube's 0 and 51
    };
    for (const Case& c : cases) EXPECT_EQ(snap_to_system_palette(c.in), c.out) << std::hex << c.in;
}

namespace {

// An 8-bit display whose static colours differ from the table's.
void eight_bit_display(HDC, DisplayFacts& out) {
    out.bits_per_pixel = 8;
    out.palette_size = 256;
    out.system_colour_count = 256;
    for (int i = 0; i < 256; ++i) out.system_palette[i] = PALETTEENTRY{BYTE(i), 1, 2, 0};
}

struct PaletteGuard {
    ~PaletteGuard() { delete_application_palette(); }
};

}  // namespace

TEST_F(Colours, PaletteOnEightBitDisplay) {
    seam::SeamGuard<void (*)(HDC, DisplayFacts&)> display(seam::read_display, eight_bit_display);
    PaletteGuard cleanup;
    init_application_palette();
    ASSERT_NE(application_palette, nullptr);
    // The table takes the display's static colours; the cube stays.
    EXPECT_EQ(palette_table.entries[9].peRed, 9);
    EXPECT_EQ(palette_table.entries[250].peRed, 250);
    EXPECT_EQ(palette_table.entries[10].peBlue, 0x33);
    // References are palette indexes of the snapped colour, found in the
    // palette as it was made.
    EXPECT_EQ(rgb_color_to_colorref(RGBColor{65535, 0, 0}), PALETTEINDEX(249));
    EXPECT_EQ(rgb_color_to_colorref(RGBColor{0, 0, 100 << 8}), PALETTEINDEX(4));
    EXPECT_EQ(rgb_color_to_colorref(RGBColor{0x3300, 0x6600, 0x9900}), PALETTEINDEX(52));

    // A port on a DC with the palette selected draws in the palette's colour.
    make_global_patterns();
    {
        DibSurface surface(8, 8);
        GraphicObject object;
        PortOnDc port(&object, surface.dc());
        object.RGBForeColor(RGBColor{0xFFFF, 0, 0});
        object.RGBBackColor(RGBColor{0x3300, 0x6600, 0x9900});
        object.PaintRect(RECT{0, 0, 4, 8});
        object.EraseRect(RECT{4, 0, 8, 8});
        EXPECT_EQ(surface.pixel(1, 1), 0xFF0000u);
        EXPECT_EQ(surface.pixel(6, 6), 0x336699u);
    }
    dispose_global_patterns();
    delete_application_palette();
    EXPECT_EQ(application_palette, nullptr);
    EXPECT_EQ(palette_table.entries[9].peRed, 0xA6);
}

TEST_F(Colours, NoPaletteOnDeeperDisplays) {
    init_application_palette();
    EXPECT_EQ(application_palette, nullptr);
    EXPECT_EQ(rgb_color_to_colorref(RGBColor{0x1234, 0x5678, 0x9ABC}), RGB(0x12, 0x56, 0x9A));
}
