// Text in a box: the wrapped text of buttons, captions, table cells and
// the text-box method, measured and drawn in the font selected in a DC.
//
// Wrapping: a line runs to a carriage return (13) or the end of the text
// and is broken where the first character whose prefix is wider than the
// box is met, at the last space seen before that character (never one at
// the line's start). Without such a space the line's first word is wider
// than the box: it is kept whole, to the next space, and clipped when
// drawn. Every line takes at least one character. The spaces after a line
// and then one carriage return are skipped; spaces before a carriage
// return belong to their line.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

class GraphicObject;

// One line of a text broken at a width.
struct TextLine {
    uint32_t count;     // the characters of the line
    int32_t width;      // their width
    uint32_t consumed;  // up to the next line: the line, the spaces after it, one carriage return
};

// The first line of the text broken at the width, measured in the DC's
// font (every prefix of the line from one extent call).
TextLine next_wrapped_line(HDC dc, const char* text, uint32_t length, int32_t width);

// The number of lines of the text wrapped at the width: 0 for an empty
// text; a final carriage return adds none.
int32_t wrapped_line_count(HDC dc, const char* text, uint32_t length, int32_t width);

// Draws the text in the rect on the current port's DC, in its font and
// the port's text mode, clipped to the rect (the DC's clip put back after).
// The alignment code gives the placement: 7 and above bottom (less 8), 3
// to 6 middle (less 4), below 3 top; then 0 left, 1 centred, any other
// value right. A block is moved down only when it is lower than the rect.
// With single_line only the text before the first carriage return is
// drawn, cut to the longest prefix that fits (at least one character).
void draw_text_box(GraphicObject* port, const char* text, uint32_t length, const RECT& r, int16_t alignment,
                   bool single_line);

}  // namespace tolvar
