// The methods over the selection, the caret and the view: selecting,
// moving the caret, scrolling to the insertion point, the focus, drawing
// and inverting parts of the text, and the view's flags.
#include <algorithm>

#include "core/current_object.h"
#include "core/registration.h"
#include "graphics/geometry.h"
#include "library/classes.h"
#include "text/caret_moves.h"
#include "text/line_table.h"
#include "text/text_caret.h"
#include "text/text_drawing.h"
#include "text/text_methods.h"
#include "text/text_scrolling.h"
#include "text/text_selection.h"
#include "ui/events/scrolling.h"
#include "ui/window/window_methods.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

// The place of an offset, the offset first brought into the text.
TextPlace place_in_text(const TextObject& t, int32_t offset) {
    return text_place_of_offset(t, std::clamp(offset, 0, t.length));
}

// (set-selection start end), or (set-selection (start . end) nil).
Value m_set_selection(Value start, Value end) {
    TextObject& t = self_text();
    if (!is_true_value(end) && is_pair(start)) {
        end = cdr(start);
        start = car(start);
    }
    text_set_selection(t, value_to_long(start), value_to_long(end));
    return no_value;
}

Value m_get_start() { return long_to_value(text_selection_start(self_text())); }
Value m_get_end() { return long_to_value(text_selection_end(self_text())); }

template <void (*Move)(TextObject&, bool)>
Value m_move(Value extend) {
    Move(self_text(), is_true_value(extend));
    return no_value;
}

Value m_selview() {
    TextObject& t = self_text();
    TreeWalk walk;
    text_scroll_to_insertion(t);
    if (window_alive(&t)) notify_adjust_scroll(&t);
    return no_value;
}

Value m_hide_caret() {
    text_hide_caret(self_text());
    return no_value;
}

Value m_activate_focus() {
    self_text().activate_focus();
    return no_value;
}

Value m_deactivate_focus() {
    self_text().deactivate_focus();
    return no_value;
}

Value m_invert_bounds(Value a, Value b) {
    TextObject& t = self_text();
    int32_t x = value_to_long(a), y = value_to_long(b);
    text_invert_shown(t, place_in_text(t, std::min(x, y)), place_in_text(t, std::max(x, y)), true);
    return no_value;
}

// Draws into the current port from a's line and column through b's line,
// offset by the point.
Value m_paint_text(Value a, Value b, Value point) {
    TextObject& t = self_text();
    TextPlace from = place_in_text(t, value_to_long(a));
    TextPlace to = place_in_text(t, value_to_long(b));
    text_draw_lines(t, from.line, from.column, to.line, point_from_value(point));
    return no_value;
}

Value m_get_drawing() { return truth(self_text().drawing != 0); }

Value m_set_drawing(Value on) {
    TextObject& t = self_text();
    t.drawing = is_true_value(on);
    notify_adjust_scroll(&t);
    return no_value;
}

Value m_set_full_line_only(Value on) {
    text_set_full_line_only(self_text(), is_true_value(on));
    return no_value;
}

TextObject* text_of(Value object) { return text_object_of(object); }

template <uint8_t TextObject::*Flag>
constexpr Value (*m_get_flag)() = get_flag_method<TextObject, text_of, Flag>;
template <uint8_t TextObject::*Flag>
constexpr Value (*m_set_flag)(Value) = set_flag_method<TextObject, text_of, Flag>;

}  // namespace

void register_text_view_methods(Value c) {
    register_method2(c, "set-selection", m_set_selection);
    register_method0(c, "get-start", m_get_start);
    register_method0(c, "get-end", m_get_end);
    register_method1(c, "move-line-up", m_move<text_caret_line_up>);
    register_method1(c, "move-line-down", m_move<text_caret_line_down>);
    register_method1(c, "move-char-left", m_move<text_caret_char_left>);
    register_method1(c, "move-char-right", m_move<text_caret_char_right>);
    register_method0(c, "selview", m_selview);
    register_method0(c, "hide-caret", m_hide_caret);
    register_method0(c, "text-activate-focus", m_activate_focus);
    register_method0(c, "text-deactivate-focus", m_deactivate_focus);
    register_method2(c, "invert-bounds", m_invert_bounds);
    register_method3(c, "paint-text", m_paint_text);
    register_method0(c, "get-auto-view", m_get_flag<&TextObject::auto_view>);
    register_method1(c, "set-auto-view", m_set_flag<&TextObject::auto_view>);
    register_method0(c, "get-drawing?", m_get_drawing);
    register_method1(c, "set-drawing?", m_set_drawing);
    register_method0(c, "get-invalidate?", m_get_flag<&TextObject::invalidate>);
    register_method1(c, "set-invalidate?", m_set_flag<&TextObject::invalidate>);
    register_method0(c, "get-full-line-only?", m_get_flag<&TextObject::full_line_only>);
    register_method1(c, "set-full-line-only?", m_set_full_line_only);
}

}  // namespace tolvar
