#include "text/text_caret.h"

#include "core/eval.h"
#include "library/classes.h"
#include "text/line_geometry.h"
#include "text/text_symbols.h"

namespace tolvar {

namespace {

constexpr POINT OFF_VIEW{-10000, -10000};

int32_t insertion_line_height(const TextObject& t) {
    const LineRecord& line = t.lines[t.insertion.line];
    return line.height - line.extra;
}

bool selection_empty(const TextObject& t) { return t.sel_start.offset < 0 || t.sel_start.offset == t.sel_end.offset; }

}  // namespace

bool text_is_editable(TextObject& t) {
    if (t.edit) return symbol_value(tsym.editor_mode) == tsym.edit_content;
    return value_in_object_context(t.language_object, tsym.editable_p) != nil;
}

void text_create_caret(TextObject& t) {
    if (t.caret_created || !t.focused || !selection_empty(t) || !t.hwnd || !text_has_storage(t)) return;
    if (!text_is_editable(t)) return;
    t.caret_created = 1;
    t.caret_shown = 0;
    t.caret_height = insertion_line_height(t);
    CreateCaret(t.hwnd, nullptr, 1, t.caret_height);
    text_place_caret(t);
}

void text_place_caret(TextObject& t) {
    if (!t.caret_created || !text_has_storage(t)) return;
    text_hide_caret(t);
    text_measure_caret_line(t, t.insertion.line);
    POINT p = text_line_column_to_point(t, t.insertion.line, t.insertion.column, LINE_TOP);
    int32_t height = insertion_line_height(t);
    if (height != t.caret_height) {
        CreateCaret(t.hwnd, nullptr, 1, height);
        t.caret_height = height;
    }
    if (!PtInRect(&t.view_rect, p)) p = OFF_VIEW;
    SetCaretPos(p.x, p.y);
    text_show_caret(t);
}

void text_hide_caret(TextObject& t) {
    if (!t.caret_shown) return;
    HideCaret(t.hwnd);
    t.caret_shown = 0;
}

void text_show_caret(TextObject& t) {
    if (!t.caret_created || t.caret_shown) return;
    ShowCaret(t.hwnd);
    t.caret_shown = 1;
}

void text_destroy_caret(TextObject& t) {
    if (!t.caret_created) return;
    text_hide_caret(t);
    t.caret_created = 0;
    DestroyCaret();
}

}  // namespace tolvar
