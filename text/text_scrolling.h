// Moving a text view over its text: scrolling to show the insertion
// point, scrolling by pixels or (under a click zone) by whole view
// heights, the full-line-only mode, and what gaining and losing the focus
// shows.
#pragma once

#include <cstdint>

#include "text/text_object.h"

namespace tolvar {

// Scrolls, through the view's scroll, so that the insertion line and the
// ends of the selection show.
void text_scroll_to_insertion(TextObject& t);
// The view's scroll: without a zone the window's own, the line cut by the
// bottom invalidated first in full-line-only mode; under a zone vertically
// only, by whole view heights, with drawing off meanwhile.
void text_scroll(TextObject& t, int32_t dh, int32_t dv, bool copy);
// Stores the flag and invalidates the line cut by the view's bottom.
void text_set_full_line_only(TextObject& t, bool flag);

// The selection's rectangle invalidated when it shows, then the focus
// taken (the caret made) or given up (the caret destroyed).
void text_activate_focus(TextObject& t);
void text_deactivate_focus(TextObject& t);

}  // namespace tolvar
