#include "text/text_attributes.h"

#include <algorithm>

#include "core/errors.h"
#include "core/eval.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "library/lists.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/linked_objects.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/style_runs.h"
#include "text/text_caret.h"
#include "text/text_drawing.h"
#include "text/text_selection.h"
#include "text/text_symbols.h"
#include "ui/events/scrolling.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

Value list_of(Value item) {
    RootedValue kept(item);
    return cons(kept, nil);
}

// The value of one run (-1: the typing style and colour).
Value run_value(TextObject& t, TextAttribute a, int32_t run) {
    if (!is_paragraph_attribute(a)) {
        if (a == TextAttribute::COLOR) return rgb_color_to_value(run < 0 ? t.typing_color : t.runs[run].color);
        const FontRecord& font = t.styles[run < 0 ? t.typing_style : t.runs[run].style].font;
        if (a == TextAttribute::STYLE) return make_fixnum(static_cast<uint16_t>(font.style));
        if (a == TextAttribute::SIZE) return make_fixnum(font.size);
        return make_string_from_c(font.face);
    }
    const ParagraphFormat& p = t.paragraphs[t.runs[run].paragraph];
    switch (a) {
    case TextAttribute::JUSTIFICATION: return make_fixnum(p.justification);
    case TextAttribute::INTERLINE: return make_fixnum(p.interline);
    case TextAttribute::DEFAULT_TAB: return make_fixnum(p.default_tab);
    case TextAttribute::MARGINS: {
        int16_t margins[3] = {p.first_margin, p.left_margin, p.right_margin};
        RootedValue list(nil);
        for (int i = 2; i >= 0; --i) list = cons(make_fixnum(margins[i]), list);
        return list;
    }
    default: {
        ParagraphFormat copy = p;
        RootedValue list(nil);
        for (int i = TAB_STOPS - 1; i >= 0; --i) {
            if (copy.tab_stops[i] == 0) continue;
            RootedValue tab(cons(make_fixnum(copy.tab_stops[i]), make_fixnum(copy.tab_kinds[i])));
            list = cons(tab, list);
        }
        return list;
    }
    }
}

// The attribute changed on one run (-1: the typing style and colour),
// through the shared tables.
void apply_to_run(TextObject& t, int32_t run, const AttributeChange& c) {
    switch (c.attribute) {
    case TextAttribute::COLOR:
        (run < 0 ? t.typing_color : t.runs[run].color) = c.color;
        return;
    case TextAttribute::STYLE:
    case TextAttribute::SIZE:
    case TextAttribute::FACE: {
        FontRecord font = t.styles[run < 0 ? t.typing_style : t.runs[run].style].font;
        if (c.attribute == TextAttribute::STYLE) set_style_bits(font.style, c.bits, c.mask);
        else if (c.attribute == TextAttribute::SIZE) font.size = c.size;
        else set_font_record_face(font, c.face);
        text_intern_style(t, run, font);
        return;
    }
    default: break;
    }
    ParagraphFormat p = t.paragraphs[t.runs[run].paragraph];
    switch (c.attribute) {
    case TextAttribute::JUSTIFICATION: p.justification = c.value; break;
    case TextAttribute::INTERLINE: p.interline = c.value; break;
    case TextAttribute::DEFAULT_TAB: p.default_tab = c.value; break;
    case TextAttribute::MARGINS:
        p.first_margin = c.margins[0];
        p.left_margin = c.margins[1];
        p.right_margin = c.margins[2];
        break;
    default:
        std::copy(c.tab_stops, c.tab_stops + TAB_STOPS, p.tab_stops);
        std::copy(c.tab_kinds, c.tab_kinds + TAB_STOPS, p.tab_kinds);
        break;
    }
    text_intern_paragraph(t, run, p);
}

// Run r split at the offset inside it: the new record after it shares
// its entries (one more reference on each). Room was made first.
void split_run(TextObject& t, int32_t r, int32_t offset) {
    StyleRun run = t.runs[r];
    text_grow_runs(t, r + 1, 1);
    text_fill_run(t, r + 1, offset, run.style, run.paragraph, run.color);
}

// The range widened to whole paragraphs: back to the first line of a's
// paragraph, on to where the line after the last line of b's starts.
void widen_to_paragraphs(const TextObject& t, int32_t& a, int32_t& b) {
    int32_t first = text_line_of_offset(t, a);
    while (first > 0 && t.lines[first - 1].kind == BREAK_SOFT) --first;
    int32_t last = text_line_of_offset(t, b);
    while (last + 1 < t.line_count && t.lines[last].kind == BREAK_SOFT) ++last;
    a = t.lines[first].start;
    b = t.lines[last + 1].start;
}

// [start, end) from explicit integers, else the selection or the
// insertion point.
void range_of(const TextObject& t, Value start, Value end, int32_t& a, int32_t& b, bool& given) {
    given = is_true_value(start);
    if (given) {
        a = value_to_long(start);
        b = value_to_long(end);
    } else {
        a = text_selection_start(t);
        b = text_selection_end(t);
    }
}

}  // namespace

Value text_attribute_values(TextObject& t, TextAttribute attribute, Value start, Value end) {
    int32_t a, b;
    bool given;
    range_of(t, start, end, a, b, given);
    if (!given && a == b) {
        bool typing = !is_paragraph_attribute(attribute) && t.typing_style >= 0;
        return list_of(run_value(t, attribute, typing ? -1 : text_run_of_offset(t, a)));
    }
    RootedValue found(nil);
    int32_t last = text_run_of_offset(t, b - 1);
    for (int32_t r = text_run_of_offset(t, a); r <= last; ++r) {
        RootedValue v(run_value(t, attribute, r));
        if (list_member(v, found, nil, nil) == nil) found = cons(v, found);
    }
    return found;
}

Value text_run_color(TextObject& t, Value run) {
    int32_t r = value_to_long(run);
    if (r >= t.run_count) raise_error(ERR_TYPE, run);
    return rgb_color_to_value(r < 0 ? t.typing_color : t.runs[r].color);
}

void text_apply_attribute(TextObject& t, const AttributeChange& change) {
    TreeWalk walk;
    bool paragraph = is_paragraph_attribute(change.attribute);
    bool selected = text_has_selection(t);
    if (!paragraph && !selected) {
        if (t.typing_style < 0) {
            int32_t r = text_run_of_offset(t, t.insertion.offset);
            text_set_typing_style(t, t.runs[r].style);
            t.typing_color = t.runs[r].color;
        }
        apply_to_run(t, -1, change);
        return;
    }
    int32_t a = text_selection_start(t), b = text_selection_end(t);
    if (paragraph) widen_to_paragraphs(t, a, b);
    // The two splits at most, before anything changes.
    text_reserve_runs(t, 2);
    if (a == b) {
        // The empty last paragraph: its run of its own.
        int32_t r = text_run_of_offset(t, a);
        if (t.runs[r].start != a) split_run(t, r++, a);
        apply_to_run(t, r, change);
        text_merge_runs(t, r);
    } else {
        int32_t r = text_run_of_offset(t, a);
        for (; r < t.run_count && t.runs[r].start < b; ++r) {
            if (t.runs[r].start < a) split_run(t, r++, a);
            if (t.runs[r + 1].start > b) split_run(t, r, b);
            apply_to_run(t, r, change);
        }
        text_merge_runs(t, text_run_of_offset(t, b - 1));
    }
    // A change at a line's start may let the line before take more.
    int32_t first = text_line_of_offset(t, a);
    if (first > 0 && t.lines[first - 1].kind == BREAK_SOFT) --first;
    text_paragraph_range_rewrap(t, t.lines[first].start, std::max(b, a + 1));
    text_redraw_to_bottom(t, first);
    notify_adjust_scroll(&t);
    if (!window_alive(&t)) return;
    send_to_object(t.language_object, tsym.set_dirty);
    if (window_alive(&t) && !text_has_selection(t)) text_create_caret(t);
}

Value text_picture_justification(TextObject& t, Value start, Value end) {
    int32_t a, b;
    bool given;
    range_of(t, start, end, a, b, given);
    RootedValue found(nil);
    for (int32_t k = 0; k < t.picture_count; ++k) {
        const PictureEntry& e = t.pictures[k];
        if (e.position < a || e.position >= b) continue;
        RootedValue v(make_fixnum(e.valign));
        if (list_member(v, found, nil, nil) == nil) found = cons(v, found);
    }
    return found;
}

void text_set_picture_justification(TextObject& t, uint8_t valign, Value start, Value end) {
    TreeWalk walk;
    int32_t a, b;
    bool given;
    range_of(t, start, end, a, b, given);
    bool found = false;
    for (int32_t k = 0; k < t.picture_count; ++k) {
        PictureEntry& e = t.pictures[k];
        if (e.position < a || e.position > b) continue;
        e.valign = valign;
        found = true;
    }
    if (!found) return;
    a = std::clamp(a, 0, t.length);
    text_forget_caches(t);
    text_paragraph_range_rewrap(t, a, std::max(b + 1, a + 1));
    text_redraw_to_bottom(t, text_line_of_offset(t, a));
    text_place_linked_objects(t, a);
}

}  // namespace tolvar
