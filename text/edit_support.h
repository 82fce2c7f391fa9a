// What the editing operations share (text_editing.h): room made before an
// edit, the styling of inserted characters, the line of the insertion
// point laid out again, and the end of an edit. Internal to the text.
#pragma once

#include <cstdint>

#include "text/text_object.h"

namespace tolvar {

// Room for runs and lines an edit may add, before it changes anything.
void reserve_for_edit(TextObject& t, int32_t runs, int32_t lines);

// The k characters just inserted at p (positions shifted, the insertion
// point after them) take the typing style and colour: they extend the run
// at the insertion point when it is alike, else an empty run there
// changes style, else they get a run of their own, splitting the run
// they fall in. insertion_run becomes their run.
void style_inserted_characters(TextObject& t, int32_t p, int32_t k);

// Line `line`, laid out again in place: the same end (its record updated,
// same or another height), or another end (the record left alone). Under
// a click zone a record whose height changes is left for
// heights_changed_from.
enum class LineChange { SAME, HEIGHT, END };
LineChange relayout_line(TextObject& t, int32_t line);

// The line before `line` is a soft break: a change at `line`'s start can
// change where it ends.
bool previous_line_soft(const TextObject& t, int32_t line);
// A line break of the line before may move with a character typed at the
// place: it follows a space, starts the line, or is a space, TAB or one of
// the characters no line starts a break before.
bool changes_previous_break(const TextObject& t, const TextPlace& at, uint8_t ch);

// Line `line` changed height: the view below it is redrawn and, under a
// click zone, whose rows depend on the heights above, the text laid out
// again from it.
void heights_changed_from(TextObject& t, int32_t line);
// Line `line` laid out again after an edit in it, and what changed
// redrawn: its paragraph made again to the view's bottom when its end
// moved, the view below it when its height changed. When nothing but the
// line itself changed (SAME) the caller redraws it, or the part of it that
// changed.
LineChange repair_line(TextObject& t, int32_t line);

}  // namespace tolvar
