#include "text/line_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "text/line_layout.h"
#include "text/line_table.h"

namespace tolvar {

namespace {

constexpr int32_t BLOCK = 256;

// Room for a line of `length` characters; false when the cache cannot grow.
bool make_room(PositionCache& cache, int32_t length) {
    int32_t blocks = length / BLOCK + 1;
    if (blocks <= cache.blocks && cache.positions.exists()) return true;
    try {
        cache.positions.resize(static_cast<int64_t>(blocks) * BLOCK);
    } catch (...) {
        return false;
    }
    cache.blocks = blocks;
    return true;
}

void lay_out_into(TextObject& t, PositionCache& cache, int32_t line) {
    cache.length = text_line_length(t, line);
    text_layout_line(t, line, nullptr, cache.positions.items(), cache.blocks * BLOCK - 1);
    cache.line = line;
}

}  // namespace

void text_measure_caret_line(TextObject& t, int32_t line) {
    line = std::clamp(line, 0, t.line_count - 1);
    if (!make_room(t.caret_cache, text_line_length(t, line))) {
        t.caret_cache.line = -1;
        return;
    }
    lay_out_into(t, t.caret_cache, line);
}

const int32_t* text_line_char_positions(TextObject& t, int32_t line) {
    line = std::clamp(line, 0, t.line_count - 1);
    if (t.caret_cache.line == line) return t.caret_cache.positions.items();
    PositionCache& cache = t.line_cache;
    if (cache.line != line) {
        cache.line = -1;
        if (!make_room(cache, text_line_length(t, line))) raise_error(ERR_MEMORY, nil);
        lay_out_into(t, cache, line);
    }
    return cache.positions.items();
}

void text_forget_line_cache(TextObject& t) { t.line_cache.line = -1; }

void text_forget_caches(TextObject& t) {
    t.line_cache.line = -1;
    t.caret_cache.line = -1;
}

int32_t text_line_y(const TextObject& t, int32_t line, int mode) {
    int32_t y = t.view_rect.top - t.scroll_v;
    int32_t n = std::min(line, t.line_count);
    for (int32_t i = 0; i < n; ++i) y += t.lines[i].height;
    if (line < t.line_count) {
        const LineRecord& r = t.lines[line];
        if (mode == LINE_MIDDLE) y += r.height / 2;
        else if (mode == LINE_BOTTOM) y += r.height;
        else if (mode == LINE_BASELINE) y += r.ascent;
    }
    return y;
}

int32_t text_line_y_clamped(const TextObject& t, int32_t line, int mode) {
    return std::clamp(text_line_y(t, line, mode), -32658, 32657);
}

int32_t text_x_of_column(const TextObject& t, int32_t column, const int32_t* positions) {
    return t.view_rect.left + positions[column] - t.scroll_h;
}

POINT text_line_column_to_point(TextObject& t, int32_t line, int32_t column, int mode) {
    line = std::clamp(line, 0, t.line_count - 1);
    column = std::clamp(column, 0, text_line_length(t, line));
    const int32_t* positions = text_line_char_positions(t, line);
    return POINT{text_x_of_column(t, column, positions), text_line_y(t, line, mode)};
}

TextPlace text_column_of_x(TextObject& t, const int32_t* positions, int32_t x, int32_t line) {
    int32_t at = x + t.scroll_h - t.view_rect.left;
    int32_t length = text_line_length(t, line);
    int32_t column = length;
    for (int32_t k = 0; k < length; ++k) {
        if (at < positions[k + 1]) {
            column = at - positions[k] > positions[k + 1] - at ? k + 1 : k;
            break;
        }
    }
    return text_clamp_line_column(t, line, column);
}

TextPlace text_point_to_line_column(TextObject& t, int32_t h, int32_t v) {
    if (v < t.view_rect.top && t.scroll_v < 1) return text_clamp_line_column(t, 0, 0);
    int32_t y = v + t.scroll_v;
    int32_t sum = t.view_rect.top;
    for (int32_t line = 0; line < t.line_count; ++line) {
        sum += t.lines[line].height;
        if (sum > y) return text_column_of_x(t, text_line_char_positions(t, line), h, line);
    }
    int32_t last = t.line_count - 1;
    return text_clamp_line_column(t, last, text_line_length(t, last));
}

int32_t text_lines_height(const TextObject& t, int32_t a, int32_t b) {
    int32_t first = std::max(a, 1) - 1;
    int32_t last = std::min(b, t.line_count) - 1;
    int64_t sum = 0;
    for (int32_t i = first; i <= last; ++i) sum += t.lines[i].height;
    return static_cast<int32_t>(std::min<int64_t>(sum, 0x7FFFFFFF));
}

int32_t text_needed_width(TextObject& t) {
    int32_t widest = 0;
    for (int32_t line = 0; line < t.line_count; ++line) {
        const int32_t* p = text_line_char_positions(t, line);
        widest = std::max(widest, p[text_line_length(t, line)] - p[0]);
    }
    return widest;
}

void text_clamp_scroll(TextObject& t) {
    t.text_height = text_lines_height(t, 1, t.line_count - 1);
    if (t.scroll_v > t.text_height) t.scroll_v = t.text_height;
}

int32_t text_offset_at_point(TextObject& t, int32_t h, int32_t v) { return text_point_to_line_column(t, h, v).offset; }

POINT text_point_of_offset(TextObject& t, int32_t offset) {
    TextPlace p = text_place_of_offset(t, offset);
    return text_line_column_to_point(t, p.line, p.column, LINE_BOTTOM);
}

RECT text_bounds_rect(TextObject& t, int32_t a, int32_t b) {
    TextPlace pa = text_place_of_offset(t, a);
    TextPlace pb = text_place_of_offset(t, b);
    POINT top_left = text_line_column_to_point(t, pa.line, pa.column, LINE_TOP);
    POINT bottom_right = text_line_column_to_point(t, pb.line, pb.column, LINE_BOTTOM);
    return RECT{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

int32_t text_view_height(const TextObject& t) { return t.view_rect.bottom - t.view_rect.top; }

}  // namespace tolvar
