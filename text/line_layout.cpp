#include "text/line_layout.h"

#include <algorithm>

#include "core/value.h"
#include "graphics/polygons.h"
#include "text/line_geometry.h"
#include "text/picture_table.h"
#include "text/style_runs.h"
#include "text/text_buffer.h"

namespace tolvar {

namespace {

constexpr int32_t GRID_WHEN_NONE = 24;

// A space may end a line unless one of these follows it.
bool holds_to_previous_word(uint8_t c) { return c == ':' || c == ';' || c == '!' || c == '?'; }

// The run, style and paragraph of an offset, followed forward.
struct RunCursor {
    TextObject& t;
    int32_t index;
    const StyleEntry* style;
    const ParagraphFormat* paragraph;

    RunCursor(TextObject& text, int32_t offset) : t(text), index(text_run_of_offset(text, offset)) { take(); }
    void take() {
        const StyleRun& r = t.runs[index];
        style = &t.styles[r.style];
        paragraph = &t.paragraphs[r.paragraph];
    }
    // Moves to the run holding offset, from here on; answers whether it moved.
    bool reach(int32_t offset) {
        bool moved = false;
        while (index + 1 < t.run_count && t.runs[index + 1].start <= offset) {
            ++index;
            moved = true;
        }
        if (moved) take();
        return moved;
    }
};

int32_t zone_row(const TextObject& t, int32_t y) {
    int32_t height = text_view_height(t);
    int32_t row = static_cast<int16_t>(y) % height;
    return row < 0 ? row + height : row;
}

}  // namespace

bool text_has_zone(const TextObject& t) {
    Value z = t.click_zone;
    if (text_view_height(t) <= 0) return false;
    int points = 0;
    for (; is_pair(z) && points < 3; z = cdr(z)) {
        if (!is_pair(car(z))) return false;
        ++points;
    }
    return points == 3;
}

LineOrigin text_line_origin(TextObject& t, int32_t line) {
    LineOrigin o{t.lines[line].start, line == 0 || t.lines[line - 1].kind == BREAK_HARD, 0};
    if (text_has_zone(t)) o.y = text_lines_height(t, 1, line);
    return o;
}

int32_t text_layout_line(TextObject& t, int32_t line, LineMetrics* record, int32_t* positions, int32_t max) {
    return text_layout_line_at(t, text_line_origin(t, line), record, positions, max);
}

int32_t text_tab_stop_x(TextObject& t, int32_t x, const ParagraphFormat& format, int32_t after) {
    if (x < format.left_margin) return format.left_margin;
    int found = -1;
    for (int j = 0; j < TAB_STOPS - 1 && format.tab_stops[j] != 0; ++j) {
        if (format.tab_stops[j] > x) {
            found = j;
            break;
        }
    }
    if (found >= 0) {
        int32_t stop = format.tab_stops[found];
        uint8_t kind = format.tab_kinds[found];
        if (kind == 0) return stop;
        // The text up to the next TAB, paragraph end or the kind's own
        // character ends at the stop (is centred on it), as far as it does
        // not come back left of x.
        int32_t sum = 0;
        RunCursor run(t, after);
        for (int32_t i = after; i < t.length; ++i) {
            uint8_t c = text_byte(t, i);
            if (c == CH_TAB || ends_paragraph(c)) break;
            if (kind != 2 && c == kind) break;
            run.reach(i);
            int32_t w = run.style->widths[c];
            if (kind == 2) {
                if (stop - sum / 2 - (w + 1) / 2 < x) break;
            } else if (stop - (sum + w) < x) {
                break;
            }
            sum += w;
        }
        return kind == 2 ? stop - sum / 2 : stop - sum;
    }
    int32_t base = 0;
    for (int j = 0; j < TAB_STOPS && format.tab_stops[j] != 0; ++j) base = format.tab_stops[j];
    int32_t grid = format.default_tab > 0 ? format.default_tab : GRID_WHEN_NONE;
    return base + ((x - base + grid) / grid) * grid;
}

int32_t text_layout_line_at(TextObject& t, const LineOrigin& origin, LineMetrics* record, int32_t* positions,
                            int32_t max) {
    const int32_t s = origin.start;
    RunCursor run(t, s);
    int32_t a = run.style->ascent;
    int32_t d = run.style->line_height - run.style->ascent;
    int32_t pk = text_next_laid_out_picture(t, s);
    int32_t x = origin.first_of_paragraph ? run.paragraph->first_margin : run.paragraph->left_margin;
    int32_t right;
    bool zone = text_has_zone(t);
    if (!zone) {
        right = t.wrap_width - run.paragraph->right_margin;
    } else {
        int32_t y = zone_row(t, origin.y);
        auto row = [](int32_t r) { return static_cast<int16_t>(r); };
        x += std::max(polygon_left_at_row(t.click_zone, row(y)), polygon_left_at_row(t.click_zone, row(y + a + d)));
        right = std::min(polygon_right_at_row(t.click_zone, row(y)), polygon_right_at_row(t.click_zone, row(y + a + d))) -
                run.paragraph->right_margin;
    }
    if (positions && max >= 0) positions[0] = x;

    // The break candidate: where the line may end, with x, a and d there
    // and the x before its character (a trailing space takes no room when
    // justified).
    int32_t b = -1, bx = 0, ba = 0, bd = 0, b_before = 0;
    int32_t before = x, last_before = x;
    uint8_t last_char = 0;
    int32_t added = 0;
    int32_t i = s;
    int32_t next;
    bool on_width = false;
    for (;; ++i) {
        uint8_t c;
        bool none = false;
        before = x;
        added = 0;
        if (i >= t.length) {
            c = CH_CR;
        } else if (pk < t.picture_count && t.pictures[pk].position <= i && i < t.pictures[pk].end) {
            const PictureEntry& e = t.pictures[pk];
            none = true;
            c = 0;
            if (i == e.position) {
                added = e.width;
                x += added;
            }
            if (i + 1 >= e.end) pk = text_next_laid_out_picture(t, e.end);
        } else {
            c = text_byte(t, i);
            if (c == CH_TAB) {
                int32_t to = text_tab_stop_x(t, x, *run.paragraph, i + 1);
                added = to - x;
                x = to;
            } else if (c == CH_ETX) {
                c = CH_CR;
            } else if (c != CH_CR) {
                added = run.style->widths[c];
                x += added;
            }
        }
        int32_t n = i - s + 1;
        if (positions && c != CH_CR && n <= max) positions[n] = x;
        if (c == CH_CR) {
            next = std::min(i + 1, t.length);
            break;
        }
        if (x > right) {
            on_width = true;
            break;
        }
        if (!none && (c == CH_TAB || (c == ' ' && (i + 1 >= t.length || !holds_to_previous_word(text_byte(t, i + 1)))))) {
            b = i + 1;
            bx = x;
            ba = a;
            bd = d;
            b_before = before;
        }
        last_before = before;
        last_char = none ? 0 : c;
        if (run.reach(i + 1)) {
            a = std::max(a, run.style->ascent);
            if (run.style->line_height > a + d) d = run.style->line_height - a;
        }
    }

    // Where the line ends, and the x before its last character when that
    // is a space.
    bool trailing_space = false;
    int32_t trimmed = x;
    if (!on_width) {
        if (i >= t.length && i > s && last_char == ' ') {
            trailing_space = true;
            trimmed = last_before;
        }
    } else if (b >= 0) {
        next = b;
        x = bx;
        a = ba;
        d = bd;
        trailing_space = text_byte(t, b - 1) == ' ';
        trimmed = b_before;
    } else if (i > s) {
        // The overflowing character starts the next line.
        next = i;
        x -= added;
        trailing_space = last_char == ' ';
        trimmed = last_before;
    } else {
        // Alone on its line, even under a zone narrower than it.
        next = i + 1;
        trailing_space = i < t.length && text_byte(t, i) == ' ' && !(pk < t.picture_count && t.pictures[pk].position <= i);
        trimmed = before;
    }

    const ParagraphFormat& format = *run.paragraph;
    if (record) {
        int32_t natural = a + d;
        int32_t height = std::max<int32_t>(0, natural * format.interline / 100);
        record->height = height;
        record->extra = height - natural;
        record->ascent = a;
        // Pictures taller than the line enlarge it by their alignment.
        int32_t above = 0, below = 0;
        int32_t first = text_next_laid_out_picture(t, s);
        int32_t end = first;
        while (end < t.picture_count && t.pictures[end].position < next) ++end;
        for (int32_t k = end - 1; k >= first; --k) {
            const PictureEntry& e = t.pictures[k];
            if (!picture_laid_out(e) || e.height <= natural) continue;
            int32_t over = e.height - natural;
            if (e.valign == VALIGN_BOTTOM) {
                above = std::max(above, over);
            } else if (e.valign == VALIGN_CENTRE) {
                int32_t c = text_picture_center(t, k);
                if ((over + 1) / 2 > above) above = c - (natural + 1) / 2;
                if (over / 2 > below) below = (e.height - c) - natural / 2;
            } else {
                below = std::max(below, over);
            }
        }
        record->height += above + below;
        record->ascent += above;
    }
    if (positions && format.justification != JUSTIFY_LEFT) {
        int32_t n = std::min(next - s, max);
        if (trailing_space) {
            if (next - s >= 1 && next - s <= max) positions[next - s] = positions[next - s - 1];
            x = trimmed;
        }
        int32_t shift = format.justification == JUSTIFY_RIGHT ? right - x - 1
                        : format.justification == JUSTIFY_CENTRE ? (right - x) / 2
                                                                 : 0;
        for (int32_t k = 0; k <= n; ++k) positions[k] += shift;
    }
    return next;
}

}  // namespace tolvar
