// The arrow keys: the caret one line up or down (to the column nearest
// the x it leaves) or one character left or right, or with extend the
// selection's end moved there. A text that is not editable scrolls by a
// line (the object's line-height) on up and down instead, and does not
// move left or right. Each move then shows the insertion point, tells
// adjust-scroll and lets the pending updates paint.
#pragma once

#include "text/text_object.h"

namespace tolvar {

void text_caret_line_up(TextObject& t, bool extend);
void text_caret_line_down(TextObject& t, bool extend);
void text_caret_char_left(TextObject& t, bool extend);
void text_caret_char_right(TextObject& t, bool extend);

}  // namespace tolvar
