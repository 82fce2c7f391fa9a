// Making the line table again after a change. Lines are laid out from a
// line on, each starting where the last ended, into the records of the
// table; the new records replace the old ones in one step, once the table
// has room for them, so a failing growth (error 9) leaves it as it was.
//
// A rewrap stops early where a new line starts where an old one did,
// after the same kind of line, provided that old line lay wholly after the
// change: from there on the old records are what laying out again would
// give. Under a click zone, whose rows depend on the heights above, a
// rewrap goes on to the end.
#pragma once

#include <cstdint>
#include <vector>

#include "text/text_object.h"

namespace tolvar {

// Lines from `line` on laid out again until a line at or after line
// `reliable` of the old table starts where the new one does (reliable:
// the first old record that lies wholly after the change; line_count or
// more for none). Then the places of the selection and the insertion
// point are found again, the caret line measured, the line cache
// forgotten and the scroll limit recomputed. Answers whether the
// insertion point moved to a later line.
bool text_relayout(TextObject& t, int32_t line, int32_t reliable);

// After an edit in the insertion line: its paragraph laid out again from
// `line` (the insertion line, or the one before it).
bool text_rewrap_paragraph(TextObject& t, int32_t line);
// Every line from `line` to the end laid out again.
void text_rewrap(TextObject& t, int32_t line);
// After a paragraph attribute changed over [a, b): the paragraphs there.
void text_paragraph_range_rewrap(TextObject& t, int32_t a, int32_t b);

// The whole line table as a full rewrap from line 0 would make it,
// without changing the text object's (for checks).
std::vector<LineRecord> text_layout_all(TextObject& t);

}  // namespace tolvar
