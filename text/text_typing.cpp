// Typing one character.
#include <algorithm>

#include "text/edit_support.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/linked_objects.h"
#include "text/rewrapping.h"
#include "text/text_buffer.h"
#include "text/text_caret.h"
#include "text/text_drawing.h"
#include "text/text_editing.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

// After a CR or ETX at the insertion point: the line splits in two and
// the new line's paragraph is laid out.
void end_line(TextObject& t, const TextPlace& before) {
    int32_t line = before.line;
    uint16_t kind = t.lines[line].kind;
    text_insert_line_record(t, line);
    t.lines[line].kind = BREAK_HARD;
    t.lines[line + 1].start = t.insertion.offset;
    t.lines[line + 1].kind = kind;
    t.insertion = TextPlace{line + 1, 0, t.insertion.offset};
    // The line before may now end at the CR, which never overflows.
    int32_t from = previous_line_soft(t, line) ? line - 1 : line;
    text_relayout(t, from, line + 2);
    text_redraw_to_bottom(t, from);
}

void other_character(TextObject& t, const TextPlace& before, uint8_t ch) {
    int32_t line = before.line;
    if (changes_previous_break(t, before, ch)) {
        int32_t start = t.lines[line].start;
        text_relayout(t, line - 1, line + 1);
        text_redraw_to_bottom(t, t.lines[line].start != start ? line - 1 : line);
        return;
    }
    if (repair_line(t, line) == LineChange::SAME) text_redraw_line(t, line);
}

}  // namespace

void text_type_char(TextObject& t, uint8_t ch) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    reserve_for_edit(t, 2, 2);
    text_begin_edit_run(t, EDIT_INSERT, 0);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    text_hide_caret(t);
    TextPlace before = t.insertion;
    int32_t p = before.offset;
    t.text()[p] = ch;
    text_shift_positions(t, 1);
    ++t.insertion.offset;
    --t.gap_size;
    ++t.length;
    style_inserted_characters(t, p, 1);
    if (ends_paragraph(ch)) end_line(t, before);
    else other_character(t, before, ch);
    text_clamp_scroll(t);
    text_place_linked_objects(t, p);
}

}  // namespace tolvar
