// Drawing a text into the current port: its lines in segments of one run,
// one line and no TAB, each one TextOutA at the laid-out x on the baseline
// plus the style's shift, so that what is drawn is where hit testing finds
// it; its pictures at their boxes; the highlight of the selection as one
// rectangle per line part, inverted in place or invalidated; and the
// invalidations through which an edit asks for the lines it changed.
#pragma once

#include <windows.h>

#include <cstdint>

#include "text/text_object.h"

namespace tolvar {

// Draws from (line, column) through the end of last_line, offset by the
// origin ((0, 0) on the screen). On a print port a segment goes on where
// the device put the last one.
void text_draw_lines(TextObject& t, int32_t first_line, int32_t first_column, int32_t last_line, POINT origin);
// The part of the view inside the rectangle being painted, with the
// highlight when the view is focused; clip, colours and font restored.
void text_paint(TextObject& t);
// Inverts the highlight between two places: the rest of a's line, the
// lines between across the view, the start of b's line; a focused port is
// current.
void text_paint_highlight(TextObject& t, TextPlace a, TextPlace b, bool immediate);
// One highlight rectangle inverted, or invalidated when the view does not
// draw to the screen now (drawing off, an offscreen chain) and not
// immediate. Nothing while invalidate is off.
void text_invert_rect(TextObject& t, const RECT& r, bool immediate);
// The highlight between two places, in a port focused on the view and
// clipped to what of it shows.
void text_invert_shown(TextObject& t, TextPlace a, TextPlace b, bool immediate);

// Invalidations of an edit, while invalidate is set, across the view's
// width: the line; the line from x to the view's right; the line and
// everything below it to the view's bottom; the whole view.
void text_redraw_line(TextObject& t, int32_t line);
void text_redraw_line_from(TextObject& t, int32_t line, int32_t x);
void text_redraw_to_bottom(TextObject& t, int32_t line);
void text_invalidate_view(TextObject& t);

}  // namespace tolvar
