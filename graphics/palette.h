// The application palette: on an 8-bit display the system selects one
// palette of 256 colours (the static colours, most of the 6 x 6 x 6 cube,
// ramps of red, green, blue and gray) into every port it draws on. On a
// deeper display there is none and colours are plain RGB references.
#pragma once

#include <windows.h>

namespace tolvar {

// Null except on 8-bit displays.
extern HPALETTE application_palette;

// The palette's 256 colours, kept for the nearest-colour search; on an
// 8-bit display with a 256-entry palette, entries 0 to 9 and 246 to 255
// hold the display's own static colours.
struct PaletteTable {
    WORD version;
    WORD entry_count;
    PALETTEENTRY entries[256];
};
extern PaletteTable palette_table;
// The table as the program starts with it.
extern const COLORREF initial_palette_colours[256];

// A DC of the display: the frame window's, or the screen's when there is
// no frame window (console runner, native tests). Release it with
// release_display_dc.
HDC get_display_dc();
void release_display_dc(HDC dc);

// Makes the palette when the display has 8 bits a pixel (the colour
// module's initialisation).
void init_application_palette();
// Deletes the palette and resets the table (exit clean-up).
void delete_application_palette();
// Selects the palette into a DC (not as a background palette) and
// realises it; nothing without a palette.
void select_application_palette(HDC dc);

}  // namespace tolvar
