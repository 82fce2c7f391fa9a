// Undo and redo: a record the image kept (undo_records.h) given back and
// replayed backward or forward through the ordinary edits, which send no
// record of their own meanwhile. A record from the image is checked before
// it is trusted: the list of five, the kind an integer, position and
// length integers, each text a pointer value holding 0 or a live handle;
// anything else is error 2 and nothing changes. A text of 0 inserts
// nothing, at most a handle's size is read, offsets are brought into the
// text.
#pragma once

#include "core/value.h"
#include "text/text_object.h"

namespace tolvar {

// Undoes it (inserted text deleted, deleted text inserted again), then
// adjust-scroll and set-dirty.
void text_execute_undo(TextObject& t, Value record);
// Does it again; neither adjust-scroll nor set-dirty.
void text_redo_undo(TextObject& t, Value record);
// An edit run is open: ending it now would send a record.
inline bool text_can_undo(const TextObject& t) { return t.edit_kind != EDIT_NONE; }
// Both texts of the record disposed, their pointer values set to 0; a
// record disposed before holds 0 and is left alone. Error 2 for a value
// that is no record.
void dispose_undo_record(Value record);

}  // namespace tolvar
