// Fonts measured in windows, and the font methods of obj-window.
//
// A measure of a window is taken on the current port's DC when the window
// is the current port's object (so that a paint keeps its clip), else with
// the port focused on the window for the measure; a window that has no DC
// to give (no native window yet) is measured on a DC of the display. The
// measures "in the current port's font" take the DC as it is, or while no
// DC is current the display's with the window's port font (with-font's).
#pragma once

#include <cstdint>

#include "core/value.h"
#include "graphics/fonts.h"

namespace tolvar {

class WindowObject;

// tmHeight and tmAscent of the record's font.
int16_t line_height_for_font(WindowObject* window, const FontRecord& record);
int16_t line_ascent_for_font(WindowObject* window, const FontRecord& record);
// The width of one character in the font of the window's port, none
// selected for it.
int16_t char_width_in_view(WindowObject* window, uint8_t character);
// The width of the first count characters in the spec's font; with nil,
// in the font selected on the current port's DC as it is.
int16_t string_width_in_font(WindowObject* window, const char* text, uint32_t count, Value spec);
// The height of the text wrapped at the width in the window's own font.
int32_t text_box_height(WindowObject* window, const char* text, uint32_t length, int32_t width);
// Applies the function with self bound to the window's language object and
// the spec's font selected on the current port's DC; the font is put back
// however the function ends.
Value with_font_do(WindowObject* window, Value spec, Value function);

// with-font, get-line-height, get-line-ascent, char-width, string-width,
// get-text-height, text-box.
void register_window_font_methods(Value window_class);

}  // namespace tolvar
