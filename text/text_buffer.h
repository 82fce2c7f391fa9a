// The text of a TextObject: a gap buffer whose gap is open only during an
// edit run. An edit run is a stretch of edits of one kind (typing,
// backspacing, forward deletion, a replace made of backspacing then
// typing); it opens the gap at the insertion point once, and its end
// closes it and leaves one undo record, so that a run of keystrokes moves
// the tail of the text twice and undoes in one step. Every operation that
// reads positions, moves the insertion point or hands the buffer out ends
// the run first.
#pragma once

#include <cstdint>

#include "core/value.h"
#include "text/text_object.h"

namespace tolvar {

// The character at the offset, read across the gap; no check.
inline uint8_t text_byte(const TextObject& t, int32_t i) {
    return t.text()[i < t.insertion.offset ? i : i + t.gap_size];
}
// The same, error 2 with the offset outside [0, length).
uint8_t text_char_at(const TextObject& t, int32_t offset);
// Ends the edit run, so that the text is contiguous, and answers it.
uint8_t* text_get_buffer(TextObject& t);
// A new string of the first min(length, 32000) characters.
Value text_get_content(TextObject& t);

// The capacity grown by n (n > 0), else by half while it is at most 2,024,
// else by 1,024; the buffer holds capacity + 2 bytes. Error 9, unchanged.
void text_grow_buffer(TextObject& t, int32_t n);

// Opens an edit run of the kind, n characters about to be inserted: room
// is made for them; a run of the same kind continues; typing after
// backspacing turns the run into a replace run (the characters deleted so
// far saved for its record); any other run is ended first, then the gap
// opens at the insertion point and the typing style, when none is set,
// comes from the run there. Ending the previous run sends save-undo: the
// caller reads the insertion point again afterwards, and stops when the
// view is gone.
void text_begin_edit_run(TextObject& t, uint16_t kind, int32_t n);
// When a run is open: its record built, the run ended, the gap closed,
// then save-undo sent with the record (undo_records.h).
void text_end_edit_run(TextObject& t);
// Closes the gap of the open run without a record (the run's saved text
// is given back): the text is about to be replaced or freed.
void text_drop_edit_run(TextObject& t);

// Replaces the whole text: NUL dropped (the answer is then false), LF and
// CR LF stored as CR; one run, one paragraph, a caret at 0; wrapped again
// and the view invalidated.
bool text_set_text(TextObject& t, const uint8_t* bytes, int32_t n);
// The text emptied to one line and one run in the kept font (the typing
// style's, else run 0's), black, with the default paragraph; no pictures,
// no selection, nothing scrolled.
void text_reset_styles(TextObject& t);

// After n characters were inserted (n > 0) or deleted (n < 0) at the
// insertion point: the runs after insertion_run, the lines after
// insertion.line (sentinels included) and the pictures from the insertion
// point on move by n.
void text_shift_positions(TextObject& t, int32_t n);

// The storage of an opened text: buffer, runs, lines, caches, tables; all
// of it given back again. Error 9 with nothing kept when it cannot be had.
void text_allocate_storage(TextObject& t);
void text_free_storage(TextObject& t);

}  // namespace tolvar
