#include "text/text_selection.h"

#include <algorithm>
#include <utility>

#include "core/memory.h"
#include "core/rooted_value.h"
#include "library/characters.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/style_tables.h"
#include "text/text_buffer.h"
#include "text/text_caret.h"
#include "text/text_drawing.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

bool highlight_shows(TextObject& t) { return t.focused && window_is_user_visible(&t); }

}  // namespace

int32_t text_selection_start(const TextObject& t) {
    return t.sel_start.offset >= 0 ? t.sel_start.offset : t.insertion.offset;
}

int32_t text_selection_end(const TextObject& t) {
    return t.sel_start.offset >= 0 ? t.sel_end.offset : t.insertion.offset;
}

bool text_has_selection(const TextObject& t) { return t.sel_start.offset >= 0 && t.sel_start.offset != t.sel_end.offset; }

Value text_get_selection(const TextObject& t) {
    RootedValue end(long_to_value(text_selection_end(t)));
    RootedValue tail(cons(end, nil));
    RootedValue start(long_to_value(text_selection_start(t)));
    return cons(start, tail);
}

void text_remove_highlight(TextObject& t) {
    if (text_has_selection(t) && highlight_shows(t)) text_invert_shown(t, t.sel_start, t.sel_end, false);
    t.sel_start.offset = -1;
    t.sel_end.offset = -1;
}

void text_move_caret(TextObject& t, int32_t line, int32_t column) {
    TreeWalk walk;
    text_end_edit_run(t);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    text_remove_highlight(t);
    t.insertion = text_clamp_line_column(t, line, column);
    text_measure_caret_line(t, t.insertion.line);
    text_place_caret(t);
    text_set_typing_style(t, -1);
}

void text_extend_selection(TextObject& t, int32_t line, int32_t column) {
    TextPlace p = text_clamp_line_column(t, line, column);
    if (t.sel_start.offset < 0) {
        t.sel_start = t.sel_end = p;
        return;
    }
    if (p.offset == t.sel_end.offset) return;
    if (highlight_shows(t)) {
        if (p.offset > t.sel_end.offset) text_invert_shown(t, t.sel_end, p, true);
        else if (p.offset >= t.sel_start.offset) text_invert_shown(t, p, t.sel_end, true);
        else text_invert_shown(t, p, t.sel_start, true);
    }
    if (p.offset >= t.sel_start.offset) t.sel_end = p;
    else t.sel_start = p;
}

void text_set_selection(TextObject& t, int32_t a, int32_t b) {
    TreeWalk walk;
    text_end_edit_run(t);
    if (!window_alive(&t) || !text_has_storage(t)) return;
    text_remove_highlight(t);
    a = std::clamp(a, 0, t.length);
    b = std::clamp(b, 0, t.length);
    if (a != b) {
        text_destroy_caret(t);
        t.insertion = text_place_of_offset(t, a);
        text_extend_selection(t, t.insertion.line, t.insertion.column);
        TextPlace end = text_place_of_offset(t, b);
        text_extend_selection(t, end.line, end.column);
        return;
    }
    TextPlace at = text_place_of_offset(t, a);
    text_move_caret(t, at.line, at.column);
    if (!window_alive(&t)) return;
    if (t.focused) {
        if (t.caret_created) text_place_caret(t);
        else text_create_caret(t);
    }
}

void text_select_word(TextObject& t) {
    int32_t s = t.insertion.offset, e = s;
    while (s > 0 && is_alphanumeric(text_byte(t, s - 1))) --s;
    while (e < t.length && is_alphanumeric(text_byte(t, e))) ++e;
    if (s == e && e < t.length) ++e;
    text_set_selection(t, s, e);
}

}  // namespace tolvar
