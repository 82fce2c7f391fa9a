#include "text/rewrapping.h"

#include <algorithm>
#include <climits>

#include "text/line_geometry.h"
#include "text/line_layout.h"
#include "text/line_table.h"
#include "text/text_buffer.h"

namespace tolvar {

namespace {

uint16_t kind_of_line_ending_at(const TextObject& t, int32_t end) {
    if (end >= t.length) return BREAK_HARD;
    if (end <= 0) return BREAK_SOFT;
    return ends_paragraph(text_byte(t, end - 1)) ? BREAK_HARD : BREAK_SOFT;
}

LineRecord laid_out(TextObject& t, const LineOrigin& origin, int32_t& end) {
    LineMetrics m;
    end = text_layout_line_at(t, origin, &m, nullptr, 0);
    return LineRecord{origin.start, m.height, m.extra, m.ascent, kind_of_line_ending_at(t, end)};
}

// The lines from `line` on into out, until an old record at or after
// `reliable` can be kept; answers the first old record kept (line_count
// when none is).
int32_t lay_out_from(TextObject& t, int32_t line, int32_t reliable, std::vector<LineRecord>& out) {
    out.clear();
    // Under a click zone a line's limits depend on the heights above it,
    // which an edit may have changed anywhere before: no old record is kept.
    if (text_has_zone(t)) reliable = INT_MAX;
    LineOrigin origin = text_line_origin(t, line);
    int32_t old = line;
    for (;;) {
        while (old < t.line_count && t.lines[old].start < origin.start) ++old;
        if (!out.empty() && old >= reliable && old < t.line_count && t.lines[old].start == origin.start &&
            (t.lines[old - 1].kind == BREAK_HARD) == origin.first_of_paragraph) {
            return old;
        }
        if (origin.start >= t.length && !(out.empty() && t.length == 0)) break;
        int32_t end;
        LineRecord r = laid_out(t, origin, end);
        out.push_back(r);
        if (end >= t.length) break;
        origin = LineOrigin{end, r.kind == BREAK_HARD, origin.y + r.height};
    }
    // The text ends here; an empty text, or one ending a paragraph, has a
    // last empty line.
    if (t.length > 0 && ends_paragraph(text_byte(t, t.length - 1))) {
        int32_t end;
        int32_t y = origin.y + (out.empty() ? 0 : out.back().height);
        out.push_back(laid_out(t, LineOrigin{t.length, true, y}, end));
        out.back().kind = BREAK_HARD;
    }
    if (!out.empty()) out.back().kind = BREAK_HARD;
    return t.line_count;
}

// Scratch for the new records: laying out sends nothing, so it is never
// used twice at once.
std::vector<LineRecord> fresh;

void find_places_again(TextObject& t) {
    if (t.sel_start.offset >= 0) {
        t.sel_start = text_place_of_offset(t, t.sel_start.offset);
        t.sel_end = text_place_of_offset(t, t.sel_end.offset);
    }
    t.insertion = text_place_of_offset(t, t.insertion.offset);
}

}  // namespace

bool text_relayout(TextObject& t, int32_t line, int32_t reliable) {
    line = std::clamp(line, 0, t.line_count - 1);
    // A line at the end of the text exists only after a paragraph's end.
    bool ends_with_paragraph = t.length > 0 && ends_paragraph(text_byte(t, t.length - 1));
    while (line > 0 && t.lines[line].start >= t.length && !ends_with_paragraph) --line;
    int32_t insertion_line = t.insertion.line;
    int32_t kept = lay_out_from(t, line, reliable, fresh);
    int32_t added = static_cast<int32_t>(fresh.size());
    int32_t removed = kept - line;
    text_reserve_lines(t, added - removed);
    // The kept records and the sentinel move to follow the new ones.
    t.lines.move(kept, t.line_count - kept + 1, added - removed);
    std::copy(fresh.begin(), fresh.end(), t.lines.items() + line);
    t.line_count += added - removed;
    t.lines[t.line_count] = LineRecord{t.length, 0, 0, 0, BREAK_HARD};
    find_places_again(t);
    text_measure_caret_line(t, t.insertion.line);
    text_forget_line_cache(t);
    text_clamp_scroll(t);
    return t.insertion.line > insertion_line;
}

bool text_rewrap_paragraph(TextObject& t, int32_t line) {
    return text_relayout(t, line, std::max(line, t.insertion.line) + 1);
}

void text_rewrap(TextObject& t, int32_t line) { text_relayout(t, line, INT_MAX); }

void text_paragraph_range_rewrap(TextObject& t, int32_t a, int32_t b) {
    int32_t end = std::min(b, t.length);
    int32_t last = text_line_of_offset(t, end);
    int32_t reliable = t.lines[last].start < end ? last + 1 : last;
    text_relayout(t, text_line_of_offset(t, a), std::max(reliable, text_line_of_offset(t, a) + 1));
}

std::vector<LineRecord> text_layout_all(TextObject& t) {
    std::vector<LineRecord> all;
    lay_out_from(t, 0, INT_MAX, all);
    return all;
}

}  // namespace tolvar
