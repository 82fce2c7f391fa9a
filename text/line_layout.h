// Laying out one line: where it ends, how high it is, and the x of every
// character, from the width tables of the style entries (no device is
// measured). A line ends at a CR or ETX, or when the next character would
// pass the right limit: after the last break candidate (a space not
// followed by ":", ";", "!" or "?", or a TAB), else before the character
// that overflowed; every line takes at least one character. The limit is
// the wrap width less the right margin, or under a polygon click zone the
// zone's span at the line's rows, the zone repeating every view height.
#pragma once

#include <cstdint>

#include "text/text_object.h"

namespace tolvar {

struct LineMetrics {
    int32_t height;
    int32_t extra;
    int32_t ascent;
};

// Where a line starts, and what of the lines above it the layout reads.
struct LineOrigin {
    int32_t start;
    bool first_of_paragraph;  // the first margin applies
    int32_t y;                // the height of the lines above (read under a click zone only)
};

// The origin of line `line` of the table.
LineOrigin text_line_origin(TextObject& t, int32_t line);

// Lays out the line from the origin and answers where the next line
// starts (at most length). Fills record when given, and positions[0 ..
// max] when given; positions past the line's own are left alone.
int32_t text_layout_line_at(TextObject& t, const LineOrigin& origin, LineMetrics* record, int32_t* positions,
                            int32_t max);
// The same for line `line` of the table.
int32_t text_layout_line(TextObject& t, int32_t line, LineMetrics* record, int32_t* positions, int32_t max);

// The x a TAB at x moves to in the paragraph format, the characters from
// `after` on (the TAB's successors) read for a centred, right or decimal
// stop.
int32_t text_tab_stop_x(TextObject& t, int32_t x, const ParagraphFormat& format, int32_t after);

// The view has a polygon click zone of at least three points and a height
// to repeat it over.
bool text_has_zone(const TextObject& t);

}  // namespace tolvar
