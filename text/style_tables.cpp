#include "text/style_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/current_port.h"
#include "text/seams.h"
#include "text/text_object.h"
#include "ui/window/window_port.h"

namespace tolvar {

namespace seam {
void (*measure_text_font)(TextObject& t, const FontRecord& font, FontMeasure& out) = measure_font_in_view;
}  // namespace seam

namespace {

constexpr int32_t TABLE_GROWTH = 4;

bool same_font(const FontRecord& a, const FontRecord& b) {
    return a.style == b.style && a.size == b.size && std::strcmp(a.face, b.face) == 0;
}

bool same_format(const ParagraphFormat& a, const ParagraphFormat& b) {
    return a.justification == b.justification && a.interline == b.interline &&
           std::equal(a.tab_stops, a.tab_stops + TAB_STOPS, b.tab_stops) &&
           std::equal(a.tab_kinds, a.tab_kinds + TAB_STOPS, b.tab_kinds) && a.default_tab == b.default_tab &&
           a.first_margin == b.first_margin && a.left_margin == b.left_margin && a.right_margin == b.right_margin;
}

// The face kept terminated, as a LOGFONT takes it.
FontRecord terminated(const FontRecord& font) {
    FontRecord f = font;
    f.face[MAX_FACE_LENGTH] = 0;
    return f;
}

template <typename Entry>
int32_t new_slot(HandleArray<Entry>& table, int32_t& count) {
    for (int32_t i = 0; i < count; ++i) {
        if (table[i].refcount == 0) return i;
    }
    table.resize(count + TABLE_GROWTH);
    int32_t first = count;
    count += TABLE_GROWTH;
    return first;
}

}  // namespace

ParagraphFormat text_default_paragraph() {
    ParagraphFormat f{};
    f.justification = JUSTIFY_LEFT;
    f.interline = 100;
    f.default_tab = 24;
    return f;
}

StyleEntry& text_style_entry(TextObject& t, int32_t i) { return t.styles[i]; }
ParagraphFormat& text_paragraph_entry(TextObject& t, int32_t i) { return t.paragraphs[i]; }

void text_init_style_table(TextObject& t) {
    t.styles.allocate(1);
    t.style_count = 1;
    StyleEntry& e = t.styles[0];
    e.refcount = 1;
    e.font = terminated(t.window_font);
    text_style_metrics(t, e);
}

void text_init_paragraph_table(TextObject& t) {
    t.paragraphs.allocate(1);
    t.paragraph_count = 1;
    t.paragraphs[0] = text_default_paragraph();
    t.paragraphs[0].refcount = 1;
}

void text_forget_style_table(TextObject& t) {
    t.styles.dispose();
    t.style_count = 0;
}

void text_forget_paragraph_table(TextObject& t) {
    t.paragraphs.dispose();
    t.paragraph_count = 0;
}

int32_t text_new_style_slot(TextObject& t) { return new_slot(t.styles, t.style_count); }
int32_t text_new_paragraph_slot(TextObject& t) { return new_slot(t.paragraphs, t.paragraph_count); }

int32_t text_find_style(TextObject& t, const FontRecord& font) {
    FontRecord wanted = terminated(font);
    for (int32_t i = 0; i < t.style_count; ++i) {
        if (t.styles[i].refcount > 0 && same_font(t.styles[i].font, wanted)) return i;
    }
    return -1;
}

int32_t text_find_paragraph(TextObject& t, const ParagraphFormat& format) {
    for (int32_t i = 0; i < t.paragraph_count; ++i) {
        if (t.paragraphs[i].refcount > 0 && same_format(t.paragraphs[i], format)) return i;
    }
    return -1;
}

void text_retain_style(TextObject& t, int32_t style) {
    if (style >= 0 && style < t.style_count) ++t.styles[style].refcount;
}

void text_release_style(TextObject& t, int32_t style) {
    if (style >= 0 && style < t.style_count && t.styles[style].refcount > 0) --t.styles[style].refcount;
}

void text_retain_paragraph(TextObject& t, int32_t paragraph) {
    if (paragraph >= 0 && paragraph < t.paragraph_count) ++t.paragraphs[paragraph].refcount;
}

void text_release_paragraph(TextObject& t, int32_t paragraph) {
    if (paragraph >= 0 && paragraph < t.paragraph_count && t.paragraphs[paragraph].refcount > 0) {
        --t.paragraphs[paragraph].refcount;
    }
}

void text_set_typing_style(TextObject& t, int32_t style) {
    text_retain_style(t, style);
    text_release_style(t, t.typing_style);
    t.typing_style = style;
}

void text_intern_style(TextObject& t, int32_t run, const FontRecord& font) {
    int32_t old = run < 0 ? t.typing_style : t.runs[run].style;
    int32_t k = text_find_style(t, font);
    if (k == old && k >= 0) return;
    auto give = [&](int32_t entry) {
        if (run < 0) t.typing_style = entry;
        else t.runs[run].style = entry;
    };
    if (k >= 0) {
        ++t.styles[k].refcount;
        text_release_style(t, old);
        give(k);
        return;
    }
    int32_t slot;
    if (old >= 0 && t.styles[old].refcount == 1) {
        slot = old;
    } else {
        slot = text_new_style_slot(t);
        text_release_style(t, old);
        give(slot);
    }
    StyleEntry& e = t.styles[slot];
    e.refcount = 1;
    e.font = terminated(font);
    text_style_metrics(t, e);
}

void text_intern_paragraph(TextObject& t, int32_t run, const ParagraphFormat& format) {
    int32_t old = t.runs[run].paragraph;
    int32_t k = text_find_paragraph(t, format);
    if (k == old && k >= 0) return;
    if (k >= 0) {
        ++t.paragraphs[k].refcount;
        text_release_paragraph(t, old);
        t.runs[run].paragraph = k;
        return;
    }
    int32_t slot;
    if (old >= 0 && t.paragraphs[old].refcount == 1) {
        slot = old;
    } else {
        slot = text_new_paragraph_slot(t);
        text_release_paragraph(t, old);
        t.runs[run].paragraph = slot;
    }
    t.paragraphs[slot] = format;
    t.paragraphs[slot].refcount = 1;
}

void measure_font_in_view(TextObject& t, const FontRecord& font, FontMeasure& out) {
    out = FontMeasure{};
    WindowFocus focus(&t);
    PortFont selected(&t, font);
    HDC dc = current_port.dc;
    if (!dc) return;
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    out.height = metrics.tmHeight;
    out.ascent = metrics.tmAscent;
    INT widths[256] = {};
    if (GetCharWidthA(dc, 0, 255, widths)) {
        for (int c = 0; c < 256; ++c) out.widths[c] = widths[c];
    }
}

void apply_font_measure(StyleEntry& entry, const FontMeasure& measure) {
    entry.line_height = measure.height;
    entry.ascent = measure.ascent;
    if (entry.font.style & STYLE_SUPERSCRIPT) {
        entry.shift = -(entry.line_height / 3);
        entry.line_height += -entry.shift;
        entry.ascent += -entry.shift;
    } else if (entry.font.style & STYLE_SUBSCRIPT) {
        entry.shift = entry.line_height / 3;
        entry.line_height += entry.shift;
    } else {
        entry.shift = 0;
    }
    for (int c = 0; c < 256; ++c) entry.widths[c] = static_cast<uint16_t>(std::clamp(measure.widths[c], 0, 65535));
}

void text_style_metrics(TextObject& t, StyleEntry& entry) {
    FontMeasure measure;
    seam::measure_text_font(t, entry.font, measure);
    apply_font_measure(entry, measure);
}

}  // namespace tolvar
