// Test seams of the graphics layer: the display's depth and palette, the
// system's cursor size, and the colour and font dialogs. Each is one function pointer left at its platform
// default (swap one with seam::SeamGuard from core/seams.h).
#pragma once

#include <windows.h>
#include <commdlg.h>

namespace tolvar {

// What the colour code reads of the display.
struct DisplayFacts {
    int bits_per_pixel = 0;
    int palette_size = 0;        // SIZEPALETTE
    int system_colour_count = 0;  // entries of system_palette read
    PALETTEENTRY system_palette[256] = {};
};

}  // namespace tolvar

namespace tolvar::seam {

// The one reader of BITSPIXEL, SIZEPALETTE and the system palette, on a DC
// of the display (GetDeviceCaps, GetSystemPaletteEntries).
extern void (*read_display)(HDC dc, DisplayFacts& out);

// The size of the cursors the system shows (SM_CXCURSOR, SM_CYCURSOR).
extern SIZE (*cursor_size)();

// The colour dialog (ChooseColorA); answers whether a colour was chosen.
extern BOOL (*choose_color)(CHOOSECOLORA* request);

// The font dialog (ChooseFontA); answers whether a font was chosen.
extern BOOL (*choose_font)(CHOOSEFONTA* request);

}  // namespace tolvar::seam
