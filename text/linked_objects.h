// Linked objects: language objects (any view that answers get-size-x and
// get-size-y) anchored over a range of existing characters, to which the
// layout gives the object's width and height. The text tells each one
// where its box is (set-linked-object-position) after an edit moves it,
// and close-linked-object when its characters go; it asks its sizes and
// centre when it is added or updated. The text keeps them alive while
// they are in it.
#pragma once

#include <cstdint>

#include "core/value.h"
#include "text/text_object.h"

namespace tolvar {

// Anchors the object over [start, end): error 2 unless 0 <= start < end
// <= length and the range meets no other entry.
void text_add_linked_object(TextObject& t, Value object, int32_t start, int32_t end);
// Its sizes asked again, its line laid out again.
void text_update_linked_object(TextObject& t, Value object);
// Its text-visible flag set or cleared: the layout ignores it or not.
void text_set_linked_object_visible(TextObject& t, Value object, bool flag);
// (position end), or nil when it is not in the text.
Value text_linked_object_position(TextObject& t, Value object);
// Every linked object, the last entry first.
Value text_linked_objects(TextObject& t);

// set-linked-object-position to each linked object from the offset on,
// with the text's language object and the point of its box.
void text_place_linked_objects(TextObject& t, int32_t from);
// close-linked-object to each object taken out of the text since the last
// time, oldest first; stops when the view is gone.
void text_tell_closed_links(TextObject& t);

}  // namespace tolvar
