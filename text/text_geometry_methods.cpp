// The methods over where things are: offsets and points, line heights
// and widths, the wrap width, and the line and run tables.
#include <algorithm>

#include "core/errors.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "graphics/geometry.h"
#include "library/classes.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/rewrapping.h"
#include "text/style_runs.h"
#include "text/text_caret.h"
#include "text/text_drawing.h"
#include "text/text_methods.h"
#include "ui/window/window_coordinates.h"

namespace tolvar {

namespace {

int32_t offset_in_text(const TextObject& t, Value offset) { return std::clamp(value_to_long(offset), 0, t.length); }

// An index of a table of count entries: error 2 outside [0, count).
int32_t index_argument(Value index, int32_t count) {
    int32_t i = value_to_long(index);
    if (i < 0 || i >= count) raise_error(ERR_TYPE, index);
    return i;
}

Value two_integers(int32_t a, int32_t b) {
    RootedValue second(long_to_value(b));
    RootedValue tail(cons(second, nil));
    RootedValue first(long_to_value(a));
    return cons(first, tail);
}

Value m_get_offset(Value h, Value v) {
    TextObject& t = self_text();
    POINT p = point_arguments(h, v);
    return long_to_value(text_offset_at_point(t, p.x, p.y));
}

Value m_get_point(Value offset) {
    TextObject& t = self_text();
    return point_to_value(text_point_of_offset(t, offset_in_text(t, offset)));
}

Value m_get_bounds_rect(Value a, Value b) {
    TextObject& t = self_text();
    return rect_to_value(text_bounds_rect(t, offset_in_text(t, a), offset_in_text(t, b)));
}

Value m_get_width() { return long_to_value(self_text().wrap_width); }

Value m_set_width(Value width) {
    TextObject& t = self_text();
    int32_t w = value_to_long(width);
    text_hide_caret(t);
    t.wrap_width = w;
    text_forget_caches(t);
    text_rewrap(t, 0);
    text_invalidate_view(t);
    return no_value;
}

Value m_get_height(Value a, Value b) { return long_to_value(text_lines_height(self_text(), value_to_long(a), value_to_long(b))); }

Value m_get_view_height() { return long_to_value(text_view_height(self_text())); }

Value m_get_needed_width() { return long_to_value(text_needed_width(self_text())); }

Value m_get_rect() { return rect_to_value(self_text().view_rect); }

Value m_get_nb_lines() { return long_to_value(self_text().line_count); }

Value m_get_line(Value offset) { return long_to_value(text_line_of_offset(self_text(), value_to_long(offset))); }

// Lines 0 to the line count: the sentinel's start is the length.
Value m_get_line_offset(Value line) {
    TextObject& t = self_text();
    return long_to_value(t.lines[index_argument(line, t.line_count + 1)].start);
}

Value m_get_nb_run() { return long_to_value(self_text().run_count); }

Value m_get_run(Value offset) { return long_to_value(text_run_of_offset(self_text(), value_to_long(offset))); }

// (start end) of an existing run; the last one ends at the length.
Value m_get_run_interval(Value run) {
    TextObject& t = self_text();
    int32_t r = index_argument(run, t.run_count);
    return two_integers(t.runs[r].start, t.runs[r + 1].start);
}

}  // namespace

void register_text_geometry_methods(Value c) {
    register_method2(c, "get-offset", m_get_offset);
    register_method1(c, "get-point", m_get_point);
    register_method2(c, "get-bounds-rect", m_get_bounds_rect);
    register_method0(c, "get-width", m_get_width);
    register_method1(c, "set-width", m_set_width);
    register_method2(c, "get-height", m_get_height);
    register_method0(c, "get-view-height", m_get_view_height);
    register_method0(c, "get-needed-width", m_get_needed_width);
    register_method0(c, "get-rect", m_get_rect);
    register_method0(c, "get-nb-lines", m_get_nb_lines);
    register_method1(c, "get-line", m_get_line);
    register_method1(c, "get-line-offset", m_get_line_offset);
    register_method0(c, "get-nb-run", m_get_nb_run);
    register_method1(c, "get-run", m_get_run);
    register_method1(c, "get-run-interval", m_get_run_interval);
}

}  // namespace tolvar
