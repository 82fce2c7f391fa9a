// The attributes of the selected text: character attributes (colour,
// style bits, size, face) of exactly the characters of a range, and
// paragraph attributes (justification, interline, margins, tabs, the
// default tab) of whole paragraphs. Reading collects the distinct values
// of the runs of a range; changing one splits the runs at the range's
// ends, gives each run inside an entry of the shared tables with that
// attribute changed, merges equal neighbours and lays the paragraphs out
// again. Without a selection a character attribute changes the typing
// style only: the next characters typed take it.
#pragma once

#include <cstdint>

#include "core/value.h"
#include "graphics/colours.h"
#include "graphics/fonts.h"
#include "text/style_tables.h"
#include "text/text_object.h"

namespace tolvar {

enum class TextAttribute {
    // Of characters.
    COLOR,
    STYLE,
    SIZE,
    FACE,
    // Of paragraphs.
    JUSTIFICATION,
    INTERLINE,
    MARGINS,
    TABS,
    DEFAULT_TAB,
};
inline bool is_paragraph_attribute(TextAttribute a) { return a >= TextAttribute::JUSTIFICATION; }

// An attribute and its new value; only the fields of the attribute count.
struct AttributeChange {
    TextAttribute attribute;
    RGBColor color{0, 0, 0};
    int16_t bits = 0, mask = 0;  // style := (style and not mask) or bits
    int16_t size = 0;
    char face[MAX_FACE_LENGTH + 1] = {};
    int16_t value = 0;           // justification, interline or default tab
    int16_t margins[3] = {};     // first, left, right
    int16_t tab_stops[TAB_STOPS] = {};
    uint8_t tab_kinds[TAB_STOPS] = {};
};

// The distinct values of the attribute over [start, end) when start is
// not nil (both integers, error 2 otherwise), else over the selection;
// the later found first. An empty selection answers the value of the
// typing style (for a character attribute, when one is set) or of the run
// at the insertion point. Always a list; nil when no run lies there.
Value text_attribute_values(TextObject& t, TextAttribute attribute, Value start, Value end);
// The colour of run i as a colour value; the typing colour for i < 0;
// error 2 past the last run.
Value text_run_color(TextObject& t, Value run);

// Changes the attribute over the selection (the whole paragraphs it
// touches for a paragraph attribute, also without a selection); then the
// view below the first line changed is invalidated, the lines laid out
// again, adjust-scroll and set-dirty told, and without a selection the
// caret made.
void text_apply_attribute(TextObject& t, const AttributeChange& change);

// The distinct alignments of the pictures placed in [start, end) (the
// selection, or the insertion point, when start is nil).
Value text_picture_justification(TextObject& t, Value start, Value end);
// Gives the pictures placed in [start, end], both ends included, that
// alignment; when any was found the paragraphs there are laid out again,
// the linked objects placed and the view invalidated below start's line.
void text_set_picture_justification(TextObject& t, uint8_t valign, Value start, Value end);

}  // namespace tolvar
