#include "text/line_table.h"

#include <algorithm>

namespace tolvar {

int32_t text_line_of_offset(const TextObject& t, int32_t offset) {
    if (offset >= t.length) return t.line_count - 1;
    return t.lines.last_starting_by(t.line_count, offset);
}

int32_t text_line_length(const TextObject& t, int32_t line) {
    if (line >= t.line_count - 1) return t.length - t.lines[t.line_count - 1].start;
    return std::max(0, t.lines[line + 1].start - t.lines[line].start - 1);
}

TextPlace text_place_of_offset(const TextObject& t, int32_t offset) {
    offset = std::clamp(offset, 0, t.length);
    int32_t line = text_line_of_offset(t, offset);
    return TextPlace{line, offset - t.lines[line].start, offset};
}

int32_t text_offset_of_line_column(const TextObject& t, int32_t line, int32_t column) {
    return std::min(t.lines[line].start + column, t.length);
}

TextPlace text_clamp_line_column(const TextObject& t, int32_t line, int32_t column) {
    if (line >= t.line_count) {
        line = t.line_count - 1;
        column = text_line_length(t, line);
    }
    if (line < 0) line = 0;
    column = std::clamp(column, 0, text_line_length(t, line));
    return TextPlace{line, column, text_offset_of_line_column(t, line, column)};
}

void text_reserve_lines(TextObject& t, int32_t n) {
    if (t.line_count + n <= t.line_capacity) return;
    int32_t capacity = std::max(t.line_capacity + 8, t.line_count + n);
    t.lines.ensure(static_cast<int64_t>(capacity) + 2);
    t.line_capacity = capacity;
}

void text_insert_line_record(TextObject& t, int32_t i) {
    text_reserve_lines(t, 1);
    t.lines.move(i, t.line_count - i + 1, 1);
    ++t.line_count;
}

void text_delete_line_record(TextObject& t, int32_t i) {
    t.lines.move(i + 1, t.line_count - i, -1);
    --t.line_count;
}

}  // namespace tolvar
