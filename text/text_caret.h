// The system caret of a text view: created when the view has the focus,
// an empty selection and an editable text, as high as the insertion line
// without its extra leading, at the insertion point, or far off
// (-10000, -10000) when that lies outside the view. Hidden while the text
// is edited or drawn, shown again after.
#pragma once

#include "text/text_object.h"

namespace tolvar {

// With the view's edit flag: Editor-Mode is edit-content; else editable?
// in the object's context is not nil.
bool text_is_editable(TextObject& t);

void text_create_caret(TextObject& t);
// Where the insertion point is now, made again when the line's height
// changed; nothing without a caret.
void text_place_caret(TextObject& t);
void text_hide_caret(TextObject& t);
void text_show_caret(TextObject& t);
void text_destroy_caret(TextObject& t);

}  // namespace tolvar
