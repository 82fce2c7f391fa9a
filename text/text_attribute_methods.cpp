// The methods over the attributes of the selected text and of its
// pictures.
#include <cstring>

#include "core/errors.h"
#include "core/strings.h"
#include "library/classes.h"
#include "text/text_attributes.h"
#include "text/text_methods.h"

namespace tolvar {

namespace {

int16_t short_argument(Value v) { return static_cast<int16_t>(value_to_long(v)); }

template <TextAttribute Attribute>
Value m_get(Value start, Value end) {
    return text_attribute_values(self_text(), Attribute, start, end);
}

void apply(const AttributeChange& change) { text_apply_attribute(self_text(), change); }

Value m_set_font_color(Value color) {
    AttributeChange c{TextAttribute::COLOR};
    c.color = value_to_rgb_color(color);
    apply(c);
    return no_value;
}

Value m_get_run_color(Value run) { return text_run_color(self_text(), run); }

// (set-font-style bits mask): the bits under the mask replaced; a nil
// mask replaces all sixteen.
Value m_set_font_style(Value bits, Value mask) {
    AttributeChange c{TextAttribute::STYLE};
    c.bits = short_argument(bits);
    c.mask = is_true_value(mask) ? short_argument(mask) : static_cast<int16_t>(0xFFFF);
    apply(c);
    return no_value;
}

Value m_set_font_size(Value size) {
    AttributeChange c{TextAttribute::SIZE};
    c.size = short_argument(size);
    apply(c);
    return no_value;
}

// A face by name (its first 31 characters) or by Macintosh font number.
Value m_set_text_font(Value font) {
    AttributeChange c{TextAttribute::FACE};
    const char* face;
    if (is_string(font)) face = string_chars(font);
    else if (is_fixnum(font)) face = face_for_number(static_cast<int16_t>(fixnum_payload(font)));
    else raise_error(ERR_TYPE, font);
    size_t n = strnlen(face, MAX_FACE_LENGTH);
    std::memcpy(c.face, face, n);
    c.face[n] = 0;
    apply(c);
    return no_value;
}

template <TextAttribute Attribute>
Value m_set_value(Value n) {
    AttributeChange c{Attribute};
    c.value = short_argument(n);
    apply(c);
    return no_value;
}

Value m_set_font_margin(Value first, Value left, Value right) {
    AttributeChange c{TextAttribute::MARGINS};
    c.margins[0] = short_argument(first);
    c.margins[1] = short_argument(left);
    c.margins[2] = short_argument(right);
    apply(c);
    return no_value;
}

// A list of pairs (position . kind): the first ten are the stops, each
// kind the low byte of its integer. Anything else is refused whole.
Value m_set_font_tabs(Value tabs) {
    AttributeChange c{TextAttribute::TABS};
    int i = 0;
    for (Value rest = tabs; rest != nil; rest = cdr(rest)) {
        if (!is_pair(rest)) raise_error(ERR_TYPE, tabs);
        Value tab = car(rest);
        if (!is_pair(tab)) raise_error(ERR_TYPE, tab);
        int32_t position = value_to_long(car(tab));
        int32_t kind = value_to_long(cdr(tab));
        if (i < TAB_STOPS) {
            c.tab_stops[i] = static_cast<int16_t>(position);
            c.tab_kinds[i] = static_cast<uint8_t>(kind & 0xFF);
            ++i;
        }
    }
    apply(c);
    return no_value;
}

Value m_set_picture_justification(Value valign, Value start, Value end) {
    TextObject& t = self_text();
    text_set_picture_justification(t, static_cast<uint8_t>(value_to_long(valign)), start, end);
    return no_value;
}

Value m_get_picture_justification(Value start, Value end) {
    return text_picture_justification(self_text(), start, end);
}

}  // namespace

void register_text_attribute_methods(Value c) {
    register_method1(c, "set-font-color", m_set_font_color);
    register_method2(c, "get-font-color", m_get<TextAttribute::COLOR>);
    register_method1(c, "set-selection-color", m_set_font_color);
    register_method1(c, "get-run-color", m_get_run_color);
    register_method2(c, "set-font-style", m_set_font_style);
    register_method2(c, "get-font-style", m_get<TextAttribute::STYLE>);
    register_method1(c, "set-font-size", m_set_font_size);
    register_method2(c, "get-font-size", m_get<TextAttribute::SIZE>);
    register_method1(c, "set-text-font", m_set_text_font);
    register_method2(c, "get-text-font", m_get<TextAttribute::FACE>);
    register_method1(c, "set-font-justification", m_set_value<TextAttribute::JUSTIFICATION>);
    register_method2(c, "get-font-justification", m_get<TextAttribute::JUSTIFICATION>);
    register_method3(c, "set-picture-justification", m_set_picture_justification);
    register_method2(c, "get-picture-justification", m_get_picture_justification);
    register_method1(c, "set-font-interline", m_set_value<TextAttribute::INTERLINE>);
    register_method2(c, "get-font-interline", m_get<TextAttribute::INTERLINE>);
    register_method3(c, "set-font-margin", m_set_font_margin);
    register_method2(c, "get-font-margin", m_get<TextAttribute::MARGINS>);
    register_method1(c, "set-font-tabs", m_set_font_tabs);
    register_method2(c, "get-font-tabs", m_get<TextAttribute::TABS>);
    register_method1(c, "set-font-default-tab", m_set_value<TextAttribute::DEFAULT_TAB>);
    register_method2(c, "get-font-default-tab", m_get<TextAttribute::DEFAULT_TAB>);
}

}  // namespace tolvar
