#include "graphics/seams.h"

namespace tolvar::seam {

static void platform_read_display(HDC dc, DisplayFacts& out) {
    out.bits_per_pixel = GetDeviceCaps(dc, BITSPIXEL);
    out.palette_size = GetDeviceCaps(dc, SIZEPALETTE);
    out.system_colour_count = 0;
    if (out.palette_size == 256) {
        out.system_colour_count = static_cast<int>(GetSystemPaletteEntries(dc, 0, 256, out.system_palette));
    }
}

static SIZE platform_cursor_size() { return SIZE{GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR)}; }

static BOOL platform_choose_color(CHOOSECOLORA* request) { return ChooseColorA(request); }
static BOOL platform_choose_font(CHOOSEFONTA* request) { return ChooseFontA(request); }

void (*read_display)(HDC, DisplayFacts&) = platform_read_display;
SIZE (*cursor_size)() = platform_cursor_size;
BOOL (*choose_color)(CHOOSECOLORA*) = platform_choose_color;
BOOL (*choose_font)(CHOOSEFONTA*) = platform_choose_font;

}  // namespace tolvar::seam
