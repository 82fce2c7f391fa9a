// Deleting: one character backward or forward, or the selection.
#include <algorithm>

#include "text/edit_support.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/linked_objects.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/style_runs.h"
#include "text/style_tables.h"
#include "text/text_buffer.h"
#include "text/text_caret.h"
#include "text/text_drawing.h"
#include "text/text_editing.h"
#include "text/text_selection.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

void take_typing_style_of(TextObject& t, int32_t run) {
    text_set_typing_style(t, t.runs[run].style);
    t.typing_color = t.runs[run].color;
}

// A character other than a paragraph end went from line `line`: the line
// before may take more, the line itself may end elsewhere.
void repair_after_deletion(TextObject& t, int32_t line) {
    if (previous_line_soft(t, line)) {
        text_relayout(t, line - 1, line + 1);
        text_redraw_to_bottom(t, line - 1);
        return;
    }
    if (t.lines[line].kind == BREAK_SOFT) {
        text_relayout(t, line, line + 1);
        text_redraw_to_bottom(t, line);
        return;
    }
    if (repair_line(t, line) == LineChange::SAME) text_redraw_line(t, line);
}

// The pictures and linked objects meeting [s, e) removed; those after it
// moved back by e - s.
void remove_pictures_in(TextObject& t, int32_t s, int32_t e) {
    int32_t n = e - s;
    for (int32_t k = 0; k < t.picture_count;) {
        PictureEntry& p = t.pictures[k];
        bool meets = p.position < e && p.end > s && (p.flags & PICTURE_LINKED ? true : p.position >= s);
        if (meets) {
            text_remove_picture_at(t, k);
            continue;
        }
        if (p.position >= e) p.position -= n;
        if (p.end > e) p.end -= n;
        ++k;
    }
}

}  // namespace

void text_delete_backward(TextObject& t) {
    TreeWalk walk;
    if (!text_has_storage(t) || t.insertion.offset == 0) return;
    reserve_for_edit(t, 0, 2);
    text_begin_edit_run(t, EDIT_DELETE_BACK, 0);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    int32_t p = t.insertion.offset;
    if (p == 0) return;
    text_hide_caret(t);
    TextPlace before = t.insertion;
    int32_t ir = t.insertion_run;
    while (ir > 0 && t.runs[ir].start >= p) --ir;
    t.insertion_run = ir;
    take_typing_style_of(t, ir);
    uint8_t deleted = text_byte(t, p - 1);
    t.insertion.offset = p - 1;
    if (int32_t k = text_find_picture_at(t, p - 1); k >= 0) text_remove_picture_at(t, k);
    ++t.gap_size;
    --t.length;
    text_shift_positions(t, -1);
    text_merge_runs(t, t.insertion_run);
    int32_t line = before.line;
    if (ends_paragraph(deleted) && line > 0) {
        t.lines[line - 1].kind = BREAK_SOFT;
        bool moved = text_relayout(t, line - 1, line + 1);
        text_redraw_to_bottom(t, std::max(0, moved ? line - 2 : line - 1));
    } else {
        repair_after_deletion(t, line);
    }
    text_clamp_scroll(t);
    t.insertion_run = text_run_of_offset(t, t.insertion.offset);
    text_tell_closed_links(t);
    if (window_alive(&t)) text_place_linked_objects(t, p - 1);
}

void text_delete_forward(TextObject& t) {
    TreeWalk walk;
    if (!text_has_storage(t) || t.insertion.offset >= t.length) return;
    reserve_for_edit(t, 0, 2);
    text_begin_edit_run(t, EDIT_DELETE_FORWARD, 0);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    int32_t p = t.insertion.offset;
    if (p >= t.length) return;
    text_hide_caret(t);
    int32_t ir = t.insertion_run;
    if (ir + 1 < t.run_count && t.runs[ir + 1].start == p) {
        t.insertion_run = ++ir;
        take_typing_style_of(t, ir);
    }
    uint8_t deleted = text_byte(t, p);
    if (int32_t k = text_find_picture_at(t, p); k >= 0) text_remove_picture_at(t, k);
    ++t.gap_size;
    --t.length;
    text_shift_positions(t, -1);
    text_merge_runs(t, t.insertion_run);
    int32_t line = t.insertion.line;
    if (ends_paragraph(deleted)) {
        t.lines[line].kind = BREAK_SOFT;
        text_relayout(t, line, line + 1);
        text_redraw_to_bottom(t, line);
    } else {
        repair_after_deletion(t, line);
    }
    text_clamp_scroll(t);
    t.insertion_run = text_run_of_offset(t, t.insertion.offset);
    text_tell_closed_links(t);
    if (window_alive(&t)) text_place_linked_objects(t, p);
}

bool text_delete_selection(TextObject& t) {
    TreeWalk walk;
    if (!text_has_storage(t) || !text_has_selection(t)) return false;
    reserve_for_edit(t, 0, 2);
    text_hide_caret(t);
    // The run's record is sent first; the selection is read after it.
    text_end_edit_run(t);
    if (!window_alive(&t) || !text_has_storage(t) || !text_has_selection(t)) return false;
    int32_t s = t.sel_start.offset, e = t.sel_end.offset, n = e - s;
    text_move_caret(t, t.sel_end.line, t.sel_end.column);
    text_begin_edit_run(t, EDIT_DELETE_BACK, 0);
    if (!window_alive(&t) || !text_has_storage(t) || t.insertion.offset != e) return false;
    take_typing_style_of(t, text_run_of_offset(t, s));

    for (int32_t r = 1; r <= t.run_count; ++r) {
        int32_t& start = t.runs[r].start;
        if (start >= s) start = start < e ? s : start - n;
    }
    int32_t first = text_line_of_offset(t, s), last = text_line_of_offset(t, e);
    for (int32_t l = last + 1; l <= t.line_count; ++l) t.lines[l].start -= n;
    if (last > first) {
        t.lines[first].kind = t.lines[last].kind;
        t.lines.move(last + 1, t.line_count - last, first - last);
        t.line_count -= last - first;
    }
    remove_pictures_in(t, s, e);
    t.insertion = TextPlace{first, s - t.lines[first].start, s};
    t.gap_size += n;
    t.length -= n;
    text_merge_runs(t, text_run_of_offset(t, s));

    text_measure_caret_line(t, first);
    int32_t from = previous_line_soft(t, first) ? first - 1 : first;
    text_relayout(t, from, first + 1);
    text_redraw_to_bottom(t, std::max(0, t.insertion.line - 1));
    text_clamp_scroll(t);
    text_tell_closed_links(t);
    if (window_alive(&t)) text_place_linked_objects(t, s);
    if (window_alive(&t)) text_create_caret(t);
    return true;
}

}  // namespace tolvar
