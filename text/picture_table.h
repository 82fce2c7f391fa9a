// The picture table of a text: the pictures and linked language objects
// anchored in it, sorted by position. A picture stands on one placeholder
// TAB; a linked object over a range of existing characters, which the
// layout gives the object's width. Picture data is not kept here: each
// distinct picture is one 'PICT' resource of the temporary picture file
// (picture_file.h), shared by every entry showing the same bytes.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/handles.h"
#include "core/value.h"

namespace tolvar {

class TextObject;

constexpr uint8_t PICTURE_LINKED = 1;        // a linked object, not a picture
constexpr uint8_t PICTURE_TEXT_VISIBLE = 2;  // the layout ignores it; its text runs under it

// Vertical alignments in the line.
constexpr uint8_t VALIGN_TOP = 0;
constexpr uint8_t VALIGN_CENTRE = 1;
constexpr uint8_t VALIGN_BOTTOM = 2;

struct PictureEntry {
    int32_t position;     // the offset of its first character
    int32_t end;          // past its last: position + 1 for a picture
    Value object;         // the linked object; nil for a picture
    int16_t resource_id;  // its 'PICT' in the picture file; 0 for a linked object
    int16_t height;       // the frame's + 4, or the object's get-size-y
    int16_t width;        // the frame's + 4, or the object's get-size-x
    int16_t centre;       // a linked object's get-linked-object-center, asked with its sizes
    uint8_t valign;
    uint8_t flags;
};

PictureEntry& text_picture_entry(TextObject& t, int32_t k);
// The entry takes part in the layout and the drawing.
inline bool picture_laid_out(const PictureEntry& e) { return !(e.flags & PICTURE_TEXT_VISIBLE); }

// No entries, no storage.
void text_init_picture_table(TextObject& t);
// Opens a slot for an entry at the position (before the first entry at or
// after it), growing the table first; answers its index. Error 9, the
// table unchanged, when it cannot grow.
int32_t text_insert_picture_entry(TextObject& t, int32_t position);
// What an entry shows: its resource and the size of its box.
struct PictureShown {
    int16_t resource_id;
    int16_t height;
    int16_t width;
};
// For a picture about to be added: room for one more entry, then the
// resource of an entry showing the same bytes, else a new one stored.
// Errors: the file's when it cannot be opened, 2 when the file has no free
// id left, 9 for storage.
PictureShown text_prepare_picture(TextObject& t, Handle picture);
// The entry added for [position, end), from what was prepared; nothing
// fails once the room is made.
int32_t text_place_picture(TextObject& t, const PictureShown& shown, int32_t position, int32_t end, uint8_t valign,
                           uint8_t flags);
// A picture (handle non-zero) or a linked object's slot (handle 0) for
// [position, end); answers its index. A picture whose bytes are already in
// the file shares their resource. Errors: the file's when it cannot be
// opened, 2 when the file has no free id left, 9 for storage; no entry is
// added then.
int32_t text_add_picture(TextObject& t, Handle picture, int32_t position, int32_t end, uint8_t valign);
// An entry at the position showing entry k's picture.
int32_t text_share_picture(TextObject& t, int32_t k, int32_t position, uint8_t valign);
// Takes entry k out; a picture's resource goes when no other entry shows
// it. A linked object is not told here: it joins the text's closed links,
// which the operation tells once the text is whole again
// (text_tell_closed_links, linked_objects.h).
void text_remove_picture_at(TextObject& t, int32_t k);
// Every entry removed and the table emptied.
void text_dispose_pictures(TextObject& t);

// The first entry whose position is the offset, or whose end is one past
// it; -1 none.
int32_t text_find_picture_at(TextObject& t, int32_t offset);
// The first entry at or after the offset that takes part in the layout;
// picture_count when none.
int32_t text_next_laid_out_picture(TextObject& t, int32_t offset);
// The first picture (no linked object) showing that resource; -1 none.
int32_t text_picture_resource_user(TextObject& t, int16_t id);
// The first picture whose stored bytes equal the handle's; -1 none.
int32_t text_find_same_picture(TextObject& t, Handle picture);
// The entry of that linked object; -1 none.
int32_t text_find_linked_object(TextObject& t, Value object);

// The top-left view point of entry k's box: its line and column at the
// top of the line, inside the border of 2 for a picture, lowered in the
// line by its alignment.
POINT text_picture_box(TextObject& t, int32_t k);
// The height at which the line centres it: half its height for a
// picture, its own answer for a linked object.
int32_t text_picture_center(TextObject& t, int32_t k);

}  // namespace tolvar
