#include "text/edit_support.h"

#include "text/line_geometry.h"
#include "text/line_layout.h"
#include "text/line_table.h"
#include "text/rewrapping.h"
#include "text/style_runs.h"
#include "text/style_tables.h"
#include "text/text_buffer.h"
#include "text/text_drawing.h"

namespace tolvar {

namespace {

bool alike_color(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

void reserve_for_edit(TextObject& t, int32_t runs, int32_t lines) {
    text_reserve_runs(t, runs);
    text_reserve_lines(t, lines);
}

void style_inserted_characters(TextObject& t, int32_t p, int32_t k) {
    int32_t ir = t.insertion_run;
    StyleRun run = t.runs[ir];
    int32_t style = t.typing_style;
    RGBColor color = t.typing_color;
    if (style < 0 || (style == run.style && alike_color(color, run.color))) return;
    int32_t follow = t.runs[ir + 1].start;
    if (run.start == p && follow == p + k) {
        // The run held nothing else: it changes style.
        text_retain_style(t, style);
        text_release_style(t, run.style);
        t.runs[ir].style = style;
        t.runs[ir].color = color;
        return;
    }
    if (run.start == p) {
        // Before the run: one record, the run starting after the new ones.
        text_grow_runs(t, ir, 1);
        t.runs[ir + 1].start = p + k;
        text_fill_run(t, ir, p, style, run.paragraph, color);
        t.insertion_run = ir;
        return;
    }
    if (follow == p + k) {
        // At the run's end: one record before the next run.
        int32_t paragraph = ir + 1 < t.run_count ? t.runs[ir + 1].paragraph : run.paragraph;
        text_grow_runs(t, ir + 1, 1);
        text_fill_run(t, ir + 1, p, style, paragraph, color);
        t.insertion_run = ir + 1;
        return;
    }
    // Inside the run: it is split around the new characters.
    text_grow_runs(t, ir + 1, 2);
    text_fill_run(t, ir + 1, p, style, run.paragraph, color);
    text_fill_run(t, ir + 2, p + k, run.style, run.paragraph, run.color);
    t.insertion_run = ir + 1;
}

LineChange relayout_line(TextObject& t, int32_t line) {
    LineMetrics m;
    int32_t end = text_layout_line(t, line, &m, nullptr, 0);
    if (end != t.lines[line + 1].start) return LineChange::END;
    LineRecord& r = t.lines[line];
    bool taller = r.height != m.height;
    // Under a zone the lines below are laid out again from this one.
    if (taller && text_has_zone(t)) return LineChange::HEIGHT;
    r.height = m.height;
    r.extra = m.extra;
    r.ascent = m.ascent;
    t.insertion = text_place_of_offset(t, t.insertion.offset);
    if (line == t.insertion.line) text_measure_caret_line(t, line);
    else text_forget_line_cache(t);
    return taller ? LineChange::HEIGHT : LineChange::SAME;
}

bool previous_line_soft(const TextObject& t, int32_t line) { return line > 0 && t.lines[line - 1].kind == BREAK_SOFT; }

bool changes_previous_break(const TextObject& t, const TextPlace& at, uint8_t ch) {
    if (!previous_line_soft(t, at.line)) return false;
    if (at.column == 0 || ch == ' ' || ch == CH_TAB || ch == ':' || ch == ';' || ch == '!' || ch == '?') return true;
    return at.offset > 0 && text_byte(t, at.offset - 1) == ' ';
}

void heights_changed_from(TextObject& t, int32_t line) {
    if (text_has_zone(t)) text_relayout(t, line, line + 1);
    else text_clamp_scroll(t);
    text_redraw_to_bottom(t, line);
}

LineChange repair_line(TextObject& t, int32_t line) {
    LineChange change = relayout_line(t, line);
    if (change == LineChange::END) {
        text_relayout(t, line, line + 1);
        text_redraw_to_bottom(t, line);
    } else if (change == LineChange::HEIGHT) {
        heights_changed_from(t, line);
    }
    return change;
}

}  // namespace tolvar
