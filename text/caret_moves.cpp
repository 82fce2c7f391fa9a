#include "text/caret_moves.h"

#include "core/eval.h"
#include "core/rooted_value.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/text_buffer.h"
#include "text/text_caret.h"
#include "text/text_scrolling.h"
#include "text/text_selection.h"
#include "text/text_symbols.h"
#include "ui/events/event_pump.h"
#include "ui/events/scrolling.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

constexpr int32_t UPDATE_EVENTS = 64;

// The answer of line-height taken as 16 bits; anything else is 0.
int32_t line_height_answer(TextObject& t) {
    Value v = send_to_object(t.language_object, tsym.line_height);
    return is_fixnum(v) ? static_cast<int16_t>(v & 0xFFFF) : 0;
}

// A text that is not editable scrolls a line instead of moving.
void scroll_a_line(TextObject& t, int32_t direction) {
    int32_t amount = line_height_answer(t);
    if (!window_alive(&t)) return;
    send_to_object(t.language_object, tsym.scroll_window, make_fixnum(0), make_fixnum(direction * amount));
}

TextPlace place_at(const TextObject& t, int32_t offset) { return text_place_of_offset(t, offset); }

// The place in `line` nearest to the x of `from`.
TextPlace below_or_above(TextObject& t, const TextPlace& from, int32_t line) {
    int32_t x = text_line_column_to_point(t, from.line, from.column, LINE_TOP).x;
    return text_column_of_x(t, text_line_char_positions(t, line), x, line);
}

// The selection set, then the insertion point shown and the updates let
// paint.
void select_and_show(TextObject& t, int32_t a, int32_t b) {
    text_set_selection(t, a, b);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    if (t.auto_view) {
        text_scroll_to_insertion(t);
        if (!window_alive(&t)) return;
    }
    notify_adjust_scroll(&t);
    if (!window_alive(&t)) return;
    process_events(UPDATE_EVENTS);
}

}  // namespace

void text_caret_line_up(TextObject& t, bool extend) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    if (!extend && !text_is_editable(t)) {
        scroll_a_line(t, -1);
        return;
    }
    text_end_edit_run(t);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    TextPlace from = place_at(t, text_selection_start(t));
    TextPlace target = from.line == 0 ? place_at(t, 0) : below_or_above(t, from, from.line - 1);
    if (extend) select_and_show(t, target.offset, text_selection_end(t));
    else select_and_show(t, target.offset, target.offset);
}

void text_caret_line_down(TextObject& t, bool extend) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    if (!extend && !text_is_editable(t)) {
        scroll_a_line(t, 1);
        return;
    }
    text_end_edit_run(t);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    TextPlace from = place_at(t, text_selection_end(t));
    int32_t last = t.line_count - 1;
    TextPlace target = from.line >= last ? text_clamp_line_column(t, last, text_line_length(t, last))
                                         : below_or_above(t, from, from.line + 1);
    if (extend) select_and_show(t, text_selection_start(t), target.offset);
    else select_and_show(t, target.offset, target.offset);
}

void text_caret_char_left(TextObject& t, bool extend) {
    TreeWalk walk;
    if (!text_has_storage(t) || (!extend && !text_is_editable(t))) return;
    text_end_edit_run(t);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    TextPlace from = place_at(t, text_selection_start(t));
    TextPlace target = from.column > 0 ? text_clamp_line_column(t, from.line, from.column - 1)
                       : from.line > 0 ? text_clamp_line_column(t, from.line - 1, text_line_length(t, from.line - 1))
                                       : from;
    if (target.offset == from.offset) return;
    if (extend) select_and_show(t, target.offset, text_selection_end(t));
    else select_and_show(t, target.offset, target.offset);
}

void text_caret_char_right(TextObject& t, bool extend) {
    TreeWalk walk;
    if (!text_has_storage(t) || (!extend && !text_is_editable(t))) return;
    text_end_edit_run(t);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    TextPlace from = place_at(t, text_selection_end(t));
    TextPlace target = from.column < text_line_length(t, from.line) ? text_clamp_line_column(t, from.line, from.column + 1)
                       : from.line + 1 < t.line_count                 ? text_clamp_line_column(t, from.line + 1, 0)
                                                                       : from;
    if (target.offset == from.offset) return;
    if (extend) select_and_show(t, text_selection_start(t), target.offset);
    else select_and_show(t, target.offset, target.offset);
}

}  // namespace tolvar
