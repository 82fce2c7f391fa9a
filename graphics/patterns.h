// QuickDraw's 8 x 8 patterns as GDI pattern brushes, and the three global
// patterns black, gray and white.
//
// A pattern's 1 bits are its foreground. GDI paints a monochrome pattern
// brush's 0 bits in the DC's text colour and its 1 bits in the background
// colour, so the bitmap holds the complement of the pattern: the pattern's
// foreground comes out in the port's foreground colour, its background in
// the port's background colour.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"

namespace tolvar {

// A fixed block of the handle manager.
struct Pattern {
    uint8_t bytes[8];  // top row first, most significant bit leftmost
    HBITMAP bitmap;    // 8 x 8, one bit a pixel, the complement of the bytes
    HBRUSH brush;      // BS_PATTERN over the bitmap
};

// Built by the pens and patterns module, disposed of by quit.
extern Pattern* black_pattern;
extern Pattern* gray_pattern;
extern Pattern* white_pattern;

// Error 9 with nil when the record cannot be had.
Pattern* new_pattern(const uint8_t bytes[8]);
// Null when the record cannot be had.
Pattern* try_new_pattern(const uint8_t bytes[8]);
// Deletes the bitmap and the brush, then frees the record; nothing for null.
void dispose_pattern(Pattern* pattern);
// Pattern index (from 1) of the 'PAT#' list; list 0 holds 1 (black), 4
// (gray) and 20 (white). An index the list does not supply gives the black
// pattern.
Pattern* pattern_from_list(int16_t list, int16_t index);

class GraphicObject;

// Applies the function (no arguments) with the pattern (list, index) as the
// object's pattern; the object's own pattern is put back and the other
// disposed of however the function ends.
Value run_with_pattern(GraphicObject* object, int16_t list, int16_t index, Value function);

void make_global_patterns();
void dispose_global_patterns();

}  // namespace tolvar
