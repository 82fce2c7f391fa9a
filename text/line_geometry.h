// Where lines and characters are in the view: the x positions of a line
// (the caret cache holds the insertion line's, the line cache the last
// other line asked for; both forgotten whenever the wrapping changes), the
// y of a line, and the mappings between view points, (line, column) pairs
// and offsets. Points are in view coordinates: view_rect's top-left less
// the scroll. Lines count from 0 except in text_lines_height.
#pragma once

#include <windows.h>

#include <cstdint>

#include "text/text_object.h"

namespace tolvar {

// Modes of text_line_y.
constexpr int LINE_TOP = 0;
constexpr int LINE_MIDDLE = 3;
constexpr int LINE_BOTTOM = 8;
constexpr int LINE_BASELINE = 24;

// The caret cache holds `line`'s positions, laid out afresh. Error 9 when
// it cannot grow, the cache then forgotten.
void text_measure_caret_line(TextObject& t, int32_t line);
// The positions of `line`: the caret cache's when it holds the line, else
// the line cache's, laid out unless it already holds it. Valid until the
// next layout.
const int32_t* text_line_char_positions(TextObject& t, int32_t line);
void text_forget_line_cache(TextObject& t);
void text_forget_caches(TextObject& t);

// view top - scroll_v + the heights of the lines above, plus the part of
// the line the mode selects (nothing for a line past the last).
int32_t text_line_y(const TextObject& t, int32_t line, int mode);
// The same within [-32658, 32657].
int32_t text_line_y_clamped(const TextObject& t, int32_t line, int mode);
int32_t text_x_of_column(const TextObject& t, int32_t column, const int32_t* positions);
POINT text_line_column_to_point(TextObject& t, int32_t line, int32_t column, int mode);

// The column of the line nearest to x (a tie keeps the left one); the
// line length past its end; clamped.
TextPlace text_column_of_x(TextObject& t, const int32_t* positions, int32_t x, int32_t line);
// The (line, column) under the view point.
TextPlace text_point_to_line_column(TextObject& t, int32_t h, int32_t v);

// The heights of lines a to b counted from 1, limited to the lines there
// are; a below 1 counts from the first.
int32_t text_lines_height(const TextObject& t, int32_t a, int32_t b);
// The largest width any line takes.
int32_t text_needed_width(TextObject& t);
// text_height := the height of all lines but the last; scroll_v lowered to
// it.
void text_clamp_scroll(TextObject& t);

int32_t text_offset_at_point(TextObject& t, int32_t h, int32_t v);
// At the bottom of its line.
POINT text_point_of_offset(TextObject& t, int32_t offset);
// From a's x at the top of a's line to b's x at the bottom of b's line.
RECT text_bounds_rect(TextObject& t, int32_t a, int32_t b);
int32_t text_view_height(const TextObject& t);

}  // namespace tolvar
