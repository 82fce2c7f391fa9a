// Cut, copy, paste and clear of a text view, and the exchange of styled
// text with the image. On the clipboard a copied range is its characters
// as CF_TEXT (each CR and ETX written CR LF, a NUL after them) with its
// StyleResource under the registered format "TolvarStyleEdit"; a lone
// selected picture goes as a packed DIB (CF_DIB). A paste takes CF_TEXT,
// styled by the registered format when styles are accepted, or else a
// picture of the scrap.
//
// Every clipboard call is checked: an operation that cannot open the
// clipboard, read or lock a block, or hand one over frees what it made
// and answers false. What comes from the clipboard is read within its
// block.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/handles.h"
#include "core/value.h"
#include "text/text_object.h"

namespace tolvar {

// The registered format, registered by the text objects module.
extern UINT style_edit_format;
void register_style_edit_format();

// The selection put on the clipboard; false without a selection (the
// clipboard left alone) or when the clipboard failed.
bool text_copy_selection(TextObject& t, bool with_style, bool with_colors);
// A copy (colours as copy-color? says), then the selection deleted when
// it was copied.
bool text_cut_selection(TextObject& t, bool with_style);
// What the clipboard holds inserted in place of the selection; false
// when it holds nothing usable (nothing changes) or cannot be read.
bool text_paste_clipboard(TextObject& t, bool accept_style);

// The window operations: cut and paste only while the text is editable,
// then adjust-scroll and set-dirty; copy always; clear of a selection
// that is not empty; select all. accept-style? and copy-color? are read
// in the object's context.
void text_cut(TextObject& t);
void text_copy(TextObject& t);
void text_paste(TextObject& t);
void text_clear(TextObject& t);
void text_select_all(TextObject& t);

// (text-handle style-handle) of [start, end), brought into the text.
Value text_get_styled_text(TextObject& t, int32_t start, int32_t end);
// The characters of text (a live handle) in place of the selection,
// styled by the resource style (0 or an empty handle: the typing style),
// the lines laid out again.
void text_insert_styled_text(TextObject& t, Handle text, Handle style);

}  // namespace tolvar
