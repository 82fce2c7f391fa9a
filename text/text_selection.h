// The selection and the insertion point. A selection exists while
// sel_start.offset is not -1; it is empty when both ends are equal. The
// highlight of a selection shows only while the view is focused; changing
// the selection inverts just the part that changes, at once.
#pragma once

#include <cstdint>

#include "core/value.h"
#include "text/text_object.h"

namespace tolvar {

// Ends the edit run and removes the highlight; a != b selects [a, b] in
// either order (the caret destroyed); a = b puts a caret there.
void text_set_selection(TextObject& t, int32_t a, int32_t b);
// Ends the edit run, removes the highlight, moves the insertion point,
// places the caret and drops the typing style.
void text_move_caret(TextObject& t, int32_t line, int32_t column);
// Moves the end of the selection to the place (both ends there when there
// is no selection); the change inverted at once while the view shows.
void text_extend_selection(TextObject& t, int32_t line, int32_t column);
// The highlight of a shown selection inverted back; no selection.
void text_remove_highlight(TextObject& t);
// A double click: the letters and digits around the insertion point, or
// the one character after it when none.
void text_select_word(TextObject& t);

// The offsets of the selection, or the insertion offset without one.
int32_t text_selection_start(const TextObject& t);
int32_t text_selection_end(const TextObject& t);
// The list (start end) of those.
Value text_get_selection(const TextObject& t);
// A selection that is not empty.
bool text_has_selection(const TextObject& t);

}  // namespace tolvar
