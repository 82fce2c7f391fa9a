// Editing a text: typing, deleting backward and forward, inserting blocks
// and pictures, deleting the selection, overwriting one character. Each
// edit goes through an edit run (text_buffer.h), makes room for all it
// needs before it changes anything (so that a failing allocation, error 9,
// leaves the text as it was), repairs the lines incrementally, and
// invalidates the lines it changed (while invalidate is set).
//
// Each operation holds a walk of the window tree: a send may let the
// image edit the text or destroy the view; the operation reads the text
// again after it, and stops when the view is gone.
#pragma once

#include <cstdint>

#include "core/handles.h"
#include "core/value.h"
#include "text/text_object.h"

namespace tolvar {

// One character at the insertion point, in the typing style and colour;
// CR and ETX end the line.
void text_type_char(TextObject& t, uint8_t ch);
// The character before the insertion point, nothing at offset 0.
void text_delete_backward(TextObject& t);
// The character after it, nothing at the end of the text.
void text_delete_forward(TextObject& t);
// n bytes at the insertion point, LF and NUL dropped, in the typing style,
// as one undo step (the run ended after it). The lines agree with the text
// before the record is sent; with rewrap the insertion point is then
// scrolled into view (a styled paste, which styles the block first, asks
// for no rewrap and scrolls itself).
void text_insert_block(TextObject& t, const uint8_t* bytes, int32_t n, bool rewrap);
// Deletes the selection; false when there is none or it is empty.
bool text_delete_selection(TextObject& t);
// A picture on a placeholder TAB at the insertion point.
void text_insert_picture(TextObject& t, Handle picture);
// Overwrites one character (LF as CR; error 2 for NUL or an offset outside
// the text); no edit run, no undo record.
void text_replace_char(TextObject& t, int32_t offset, uint8_t ch);

// The view's key_down: control characters other than CR, TAB and ETX
// insert nothing; anything else replaces the selection. Then the
// insertion point is scrolled into view, the caret placed and
// adjust-scroll told.
void text_key_down(TextObject& t, uint8_t ch);
// The selection when there is one, else one character; then as key_down,
// and set-dirty.
void text_backspace(TextObject& t);
void text_forward_delete(TextObject& t);
// Replaces the selection by the string's characters (up to its first
// NUL) or by n bytes; then adjust-scroll and set-dirty.
void text_insert_string(TextObject& t, Value string);
void text_insert_buffer(TextObject& t, const uint8_t* bytes, int32_t n);

}  // namespace tolvar
