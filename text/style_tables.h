// The style and paragraph tables of a text: its character formats and its
// paragraph formats, each stored once however many runs name it, with a
// reference count per entry. Entry 0 of each always exists. A free entry
// (refcount 0) is taken by the next new format before the table grows, and
// the table grows by 4 entries. Colour belongs to the run, not the style.
#pragma once

#include <cstdint>

#include "graphics/fonts.h"

namespace tolvar {

class TextObject;

// Style bits of the text besides the font's own (bold 1, italic 2,
// underline 4, strike-out 0x80).
constexpr int16_t STYLE_SUPERSCRIPT = 0x100;
constexpr int16_t STYLE_SUBSCRIPT = 0x200;
constexpr int16_t STYLE_KEEP_TOGETHER = 0x400;  // no printed page ends inside such a run

struct StyleEntry {
    uint32_t refcount;     // runs naming it, plus the typing style; 0: free
    int32_t line_height;   // the font's height, enlarged for a superscript or subscript
    int32_t ascent;        // enlarged for a superscript
    int32_t shift;         // added to the baseline when drawn (negative: up)
    FontRecord font;
    uint16_t widths[256];  // advance of every character code
};

// Justifications.
constexpr int16_t JUSTIFY_LEFT = 0;
constexpr int16_t JUSTIFY_CENTRE = 1;
constexpr int16_t JUSTIFY_RIGHT = -1;

constexpr int TAB_STOPS = 10;

struct ParagraphFormat {
    uint32_t refcount;
    int16_t justification;
    int16_t interline;           // line height in percent of the natural one
    int16_t tab_stops[TAB_STOPS];  // from the text's left edge; the list ends at the first 0
    uint8_t tab_kinds[TAB_STOPS];  // 0 left, 2 centred, else right, also stopping at that character
    int16_t default_tab;         // the grid beyond the stops
    int16_t first_margin;        // indent of a paragraph's first line
    int16_t left_margin;         // of its other lines
    int16_t right_margin;        // kept from the wrap width
};

// Justification 0, interline 100, no stops, default tab 24, no margins.
ParagraphFormat text_default_paragraph();

StyleEntry& text_style_entry(TextObject& t, int32_t i);
ParagraphFormat& text_paragraph_entry(TextObject& t, int32_t i);

// One entry, refcount 1, the view's font measured.
void text_init_style_table(TextObject& t);
// One entry, refcount 1, the default format.
void text_init_paragraph_table(TextObject& t);
void text_forget_style_table(TextObject& t);
void text_forget_paragraph_table(TextObject& t);

// The first free entry; the table 4 entries longer (zeroed) when there is
// none. Error 9, the table unchanged, when it cannot grow.
int32_t text_new_style_slot(TextObject& t);
int32_t text_new_paragraph_slot(TextObject& t);

// The first entry in use with those style bits, size and face; -1 none.
int32_t text_find_style(TextObject& t, const FontRecord& font);
// The first entry in use whose every field after the count is the same.
int32_t text_find_paragraph(TextObject& t, const ParagraphFormat& format);

// Gives run `run` (-1: the typing style) the entry of the format, keeping
// the counts exact: the same entry, nothing; an entry found, the reference
// moves; none and the old one used once, it is rewritten in place; else a
// new slot. A new or rewritten style is measured.
void text_intern_style(TextObject& t, int32_t run, const FontRecord& font);
void text_intern_paragraph(TextObject& t, int32_t run, const ParagraphFormat& format);

// Reference counting by hand, for the runs' own changes.
void text_retain_style(TextObject& t, int32_t style);
void text_release_style(TextObject& t, int32_t style);
void text_retain_paragraph(TextObject& t, int32_t paragraph);
void text_release_paragraph(TextObject& t, int32_t paragraph);

// Sets the typing style to the entry (one reference taken, the previous
// one's given back); -1 drops it.
void text_set_typing_style(TextObject& t, int32_t style);

// Measures the entry's font in the view: line height, ascent, the shift of
// a superscript (0x100, which wins over 0x200) or subscript, and the
// widths of the 256 codes.
void text_style_metrics(TextObject& t, StyleEntry& entry);

// What a font measures: the TEXTMETRIC height and ascent and the advance
// of each code, from the view's port (GetTextMetricsA, GetCharWidthA).
struct FontMeasure {
    int32_t height;
    int32_t ascent;
    int32_t widths[256];
};
void measure_font_in_view(TextObject& t, const FontRecord& font, FontMeasure& out);
// The metrics an entry takes from a measure: the superscript and subscript
// rules, the widths cut to 16 bits.
void apply_font_measure(StyleEntry& entry, const FontMeasure& measure);

}  // namespace tolvar
