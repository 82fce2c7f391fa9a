// How a table draws itself: the title zones first, then the scrolled cells
// through the painter (the paint-cell the table's class answers: the
// built-in default cell, or the image's own), each with its display
// properties, then the selection marks and the grid lines. Only what meets
// the rect being painted is drawn, in rows and columns of the visible
// range.
//
// The painter and the properties' functions are image code: the rows and
// cells walked are kept on the lisp stack, the walk stops when the table
// is destroyed, and the port's clip, text mode, alignment, font and
// foreground are put back however the paint ends.
#include <algorithm>
#include <cstring>
#include <optional>

#include "core/eval.h"
#include "core/rooted_value.h"
#include "core/value_text.h"
#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/text_box.h"
#include "library/classes.h"
#include "ui/controls/control_drawing.h"
#include "ui/controls/table_object.h"
#include "ui/controls/table_support.h"
#include "ui/events/painting.h"
#include "ui/window/symbolic_conversions.h"
#include "ui/window/window_tree.h"

namespace tolvar {

TextModes::TextModes(HDC dc) : dc_(dc) {
    if (!dc_) return;
    background_mode_ = SetBkMode(dc_, TRANSPARENT);
    alignment_ = SetTextAlign(dc_, 0);
}

TextModes::~TextModes() {
    if (!dc_) return;
    SetBkMode(dc_, background_mode_);
    SetTextAlign(dc_, alignment_);
}

namespace {

void line(TableObject* t, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    t->MoveTo(clamp_to_short(x0), clamp_to_short(y0));
    t->LineTo(clamp_to_short(x1), clamp_to_short(y1));
}

}  // namespace

void TableObject::paint() {
    if (!drawing_cells()) return;
    TreeWalk walk;
    HDC dc = current_port.dc;
    TextModes modes(dc);
    SavedClip clip(dc);
    ForeColorKept fore(this);
    clip_port_intersect_rect(view_rect);
    RECT area = intersect_rect(view_rect, current_paint_rect());
    if (EmptyRect(area)) return;
    RECT rest = paint_area(area);
    if (!window_alive(this)) return;
    int32_t c0, r0, c1, r1;
    cell_at_point(rest.left, rest.top, false, c0, r0);
    cell_at_point(rest.right, rest.bottom, false, c1, r1);
    c0 = std::max<int32_t>(c0, top_column);
    r0 = std::max(r0, top_row);
    c1 = std::min<int32_t>(c1, last_column);
    r1 = std::min(r1, last_row);
    // Title columns and rows over the whole area leave no cells to paint.
    if (EmptyRect(rest)) c1 = c0 - 1;
    paint_cells(c0, r0, c1, r1);
    if (!window_alive(this)) return;
    if (has_matrix()) {
        for (int32_t r = r0; r <= r1; ++r) {
            for (int32_t c = c0; c <= c1; ++c) {
                if (!cell_marked(c, r)) continue;
                hilite_cell(c, r, true, true);
                if (!window_alive(this)) return;
            }
        }
    } else if (has_current_cell()) {
        hilite_cell(selected_column, selected_row, true, true);
        if (!window_alive(this)) return;
    }
    draw_grid_lines(c0, r0, c1, r1);
}

RECT TableObject::paint_area(const RECT& area) {
    const RECT& v = view_rect;
    const int32_t tcl = title_columns_ - 1, trl = title_rows_ - 1;
    // The first title column reaching the area and the last one starting
    // before its end; the same for the title rows.
    int32_t c = 0;
    while (c <= tcl && v.left + column_position(c + 1) < area.left) ++c;
    int32_t c_end = c;
    while (c_end < tcl && v.left + column_position(c_end + 1) < area.right) ++c_end;
    int32_t r = 0, r_end = trl;
    if (trl >= 0) {
        int32_t d = area.top - v.top;
        r = d <= 0 ? 0 : std::min<int32_t>((d + cell_height - 1) / cell_height - 1, trl + 1);
        r_end = std::min<int32_t>(std::max<int32_t>((area.bottom - 1 - v.top) / cell_height, r), trl);
    }
    if (c <= tcl && r <= trl) paint_cells(c, r, c_end, r_end);
    if (!window_alive(this)) return area;

    LONG left = area.left, top = area.top;
    LONG title_right = v.left + column_position(title_columns_);
    LONG title_bottom = static_cast<LONG>(std::min<int64_t>(int64_t(v.top) + int64_t(title_rows_) * cell_height, v.bottom + 1));
    if (c <= tcl && area.left <= title_right) left = title_right;
    if (r <= trl && area.top <= title_bottom) top = title_bottom;
    int32_t c1, r1, c2, r2;
    cell_at_point(left + 1, top + 1, false, c1, r1);
    cell_at_point(area.right - 1, area.bottom - 1, false, c2, r2);
    c1 = std::max(c1, tcl + 1);
    r1 = std::max(r1, trl + 1);
    c2 = std::min<int32_t>(c2, last_column);
    r2 = std::min(r2, last_row);
    if (c <= tcl && top < area.bottom) paint_cells(c, r1, c_end, r2);
    if (!window_alive(this)) return area;
    if (r <= trl && left < area.right) paint_cells(c1, r, c2, r_end);
    return RECT{left, top, area.right, area.bottom};
}

void TableObject::paint_cells(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    if (c0 > c1 || r0 > r1 || r0 < 0) return;
    if (!two_dimensional && (c0 > 0 || c1 < 0)) return;
    TreeWalk walk;
    RootedValue painter(value_in_object_context(language_object, table_syms.paint_cell));
    RootedValue rows(content_row(r0));
    RootedValue cell_plist_rows(cell_properties == nil ? nil : cell_properties_at(r0));
    RootedValue row_plists(row_properties == nil ? nil : row_properties_at(r0));
    RootedValue cells(nil), cell_plists_of_row(nil), column_plists(nil), value(nil);
    RootedValue kept_global(global_properties);
    for (int32_t r = r0; r <= r1 && is_pair(rows); ++r) {
        int32_t first = two_dimensional ? c0 : 0, last = two_dimensional ? c1 : 0;
        if (two_dimensional) {
            cells = pair_at(car(rows), first);
            cell_plists_of_row = is_pair(cell_plist_rows) ? pair_at(car(cell_plist_rows), first) : nil;
            column_plists = pair_at(column_properties, first);
        } else {
            cells = static_cast<Value>(rows);
            column_plists = pair_at(column_properties, 0);
        }
        for (int32_t c = first; c <= last && is_pair(cells); ++c) {
            RECT rect = cell_rect(c, r);
            if (!EmptyRect(rect)) {
                CellPlists p;
                p.cell = two_dimensional ? (is_pair(cell_plists_of_row) ? car(cell_plists_of_row) : nil)
                                         : (is_pair(cell_plist_rows) ? car(cell_plist_rows) : nil);
                p.column = is_pair(column_plists) ? car(column_plists) : nil;
                p.row = is_pair(row_plists) ? car(row_plists) : nil;
                p.global = kept_global;
                value = car(cells);
                Value found;
                if (p.find(table_syms.kw_string, found) && found != nil) value = apply_value(found, static_cast<Value>(value));
                if (p.find(table_syms.kw_color, found) && found != nil) fill_rect_with_color(rect, symbolic_color(found, nil));
                RGBForeColor(p.find(table_syms.kw_color_fore, found) && found != nil ? symbolic_color(found, nil)
                                                                                 : window_fore_color);
                std::optional<PortFont> font;
                if (p.find(table_syms.kw_font, found) && found != nil) font.emplace(this, symbolic_font(found));
                send_to_object(language_object, painter, static_cast<Value>(value), make_fixnum(c), make_fixnum(r));
                if (!window_alive(this)) return;
            }
            cells = cdr(cells);
            if (is_pair(cell_plists_of_row)) cell_plists_of_row = cdr(cell_plists_of_row);
            if (is_pair(column_plists)) column_plists = cdr(column_plists);
        }
        rows = cdr(rows);
        if (is_pair(cell_plist_rows)) cell_plist_rows = cdr(cell_plist_rows);
        if (is_pair(row_plists)) row_plists = cdr(row_plists);
    }
    RGBForeColor(window_fore_color);
}

void TableObject::draw_cell(Value cell_value, int16_t column, int32_t row, const RECT& rect) {
    RootedValue value(cell_value);
    CellPlists p = cell_plists(this, column, row);
    Value found;
    auto flag = [&](Value key, bool fallback) { return p.find(key, found) ? is_true_value(found) : fallback; };
    bool top = flag(table_syms.kw_top_border_p, false), bottom = flag(table_syms.kw_bottom_border_p, false);
    bool left = flag(table_syms.kw_left_border_p, false), right = flag(table_syms.kw_right_border_p, false);
    if (value != nil) {
        int16_t align = 0;
        if (p.find(table_syms.kw_alignment, found) && found != nil) align = static_cast<int16_t>(symbolic_alignment(found) & 0xFFFF);
        bool single_line = flag(table_syms.kw_single_line_p, true);
        int16_t margin = p.find(table_syms.kw_left_margin, found) && found != nil ? static_cast<int16_t>(found & 0xFFFF) : 3;
        RECT text = rect;
        // Text flows into the empty cells beside it, within its band: the
        // title columns or the scrolled ones shown.
        bool title = column < title_columns_;
        if ((align & 3) == 0) {
            int32_t end = title ? title_columns_ : std::min<int32_t>(column_count, last_column + 1);
            int32_t i = column + 1;
            while (i < end && get_cell(static_cast<int16_t>(i), row) == nil) ++i;
            if (i - 1 != column) text.right = cell_rect(i - 1, row).right;
        } else if ((align & 3) == 3) {
            int32_t start = title ? 0 : top_column + title_columns_;
            int32_t i = column - 1;
            while (i >= start && get_cell(static_cast<int16_t>(i), row) == nil) --i;
            if (i + 1 != column) text.left = cell_rect(i + 1, row).left;
        }
        text.left += margin;
        text.right -= 3;
        const char* chars = value_to_text(value);
        draw_text_box(this, chars, static_cast<uint32_t>(std::strlen(chars)), text, align, single_line);
    }
    if (top) line(this, rect.left, rect.top, rect.right - 1, rect.top);
    if (bottom) line(this, rect.left, rect.bottom - 1, rect.right - 1, rect.bottom - 1);
    if (left) line(this, rect.left, rect.top, rect.left, rect.bottom - 1);
    if (right) line(this, rect.right - 1, rect.top, rect.right - 1, rect.bottom - 1);
}

void TableObject::draw_grid_lines(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    RGBForeColor(RGBColor{0, 0, 0});
    const RECT& v = view_rect;
    if (vertical_lines) {
        for (int32_t k = c0; k <= c1; ++k) {
            int32_t x = column_x(k);
            line(this, x, v.top, x, v.bottom);
        }
    }
    if (horizontal_lines && r0 <= r1) {
        // A line under every row shown from r0 on: from the first row
        // when r0 is the first scrolled row, so that the title rows have
        // theirs; where a partial repaint puts them otherwise.
        int64_t first = r0 <= top_row + title_rows_ ? 1 : int64_t(r0) - top_row + 1;
        for (int64_t k = first; k <= int64_t(r1) - top_row + 1; ++k) {
            int64_t y = v.top + k * cell_height;
            if (y > v.bottom) break;
            line(this, v.left, static_cast<int32_t>(y), v.right, static_cast<int32_t>(y));
        }
    }
}

}  // namespace tolvar
