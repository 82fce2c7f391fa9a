// The tables module: the symbols the table reads and sends, the language
// class obj-table over TableObject and its 47 methods. Every method finds
// self's TableObject first (error 2 with self when it has none). The table
// also answers every obj-window method; those over the operations it
// overrides (paint, the mouse and keys, select-all, the content and the
// selection, the scrolling, print-window) reach its own bodies.
//
// A cell designator (a b) is column a and row b; with b nil, a row a of
// column 0 for an integer a, or a point value (row . column). A point
// designator (a b) is x a and y b, or with b nil a point value's h and v.
// Columns and coordinates are an integer's low 16 bits, rows its whole
// payload.
#include <algorithm>

#include "core/current_object.h"
#include "core/eval.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "graphics/geometry.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "ui/controls/table_object.h"
#include "ui/modules.h"
#include "ui/window/window_methods.h"

namespace tolvar {

TableSymbols table_syms;

namespace {

TableObject* self_table() { return table_object_of(self); }

int16_t low_short(Value v) { return static_cast<int16_t>(v & 0xFFFF); }

TableCell cell_designator(Value a, Value b) {
    if (b != nil && b != no_value) return TableCell{low_short(a), fixnum_payload(b)};
    if (is_pair(a)) {
        POINT p = point_from_value(a);
        return TableCell{static_cast<int16_t>(p.x), p.y};
    }
    return TableCell{0, fixnum_payload(a)};
}

POINT point_designator(Value a, Value b) {
    if (b != nil && b != no_value) return POINT{short_coordinate(a), short_coordinate(b)};
    POINT p = point_from_value(a);
    return POINT{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
}

template <uint8_t TableObject::*Flag>
constexpr Value (*get_table_flag)() = get_flag_method<TableObject, table_object_of, Flag>;
template <uint8_t TableObject::*Flag>
constexpr Value (*set_table_flag)(Value) = set_flag_method<TableObject, table_object_of, Flag>;

Value m_paint_cell(Value value, Value column, Value row, Value rect) {
    TableObject* t = self_table();
    int16_t c = low_short(column);
    int32_t r = fixnum_payload(row);
    t->draw_cell(value, c, r, is_true_value(rect) ? rect_from_value(rect) : t->cell_rect(c, r));
    return no_value;
}

Value m_add_column(Value count, Value index) {
    return make_fixnum(self_table()->add_columns(low_short(count), low_short(index)));
}

Value m_add_row(Value count, Value index) {
    return make_fixnum(self_table()->add_rows(fixnum_payload(count), fixnum_payload(index)));
}

Value m_del_column(Value count, Value index) {
    self_table()->delete_columns(low_short(count), low_short(index));
    return no_value;
}

Value m_del_row(Value count, Value index) {
    self_table()->delete_rows(fixnum_payload(count), fixnum_payload(index));
    return no_value;
}

Value m_get_cell(Value a, Value b) {
    TableObject* t = self_table();
    TableCell cell = cell_designator(a, b);
    return t->get_cell(cell.column, cell.row);
}

Value m_set_cell(Value value, Value a, Value b) {
    TableObject* t = self_table();
    TableCell cell = cell_designator(a, b);
    t->set_cell(value, cell.column, cell.row);
    return no_value;
}

Value m_top_visible_column() { return make_fixnum(self_table()->top_column); }
Value m_top_visible_row() { return make_fixnum(self_table()->top_row); }
Value m_get_cell_width() { return make_fixnum(self_table()->cell_width); }
Value m_get_cell_height() { return make_fixnum(self_table()->cell_height); }
Value m_get_nb_columns() { return make_fixnum(self_table()->column_count); }
Value m_get_nb_rows() { return make_fixnum(self_table()->row_count); }

Value m_get_bounds() {
    TableObject* t = self_table();
    return make_point_value(t->column_count, t->row_count);
}

Value m_get_cell_size() {
    TableObject* t = self_table();
    return make_point_value(t->cell_size.x, t->cell_size.y);
}

Value m_set_cell_size(Value size) {
    TableObject* t = self_table();
    POINT p = point_from_value(size);
    t->set_cell_size(p.x, p.y);
    return no_value;
}

Value m_auto_scroll() {
    self_table()->scroll_selection_into_view();
    return no_value;
}

Value m_cell_rect(Value a, Value b) {
    TableObject* t = self_table();
    TableCell cell = cell_designator(a, b);
    return rect_to_value(t->cell_rect(cell.column, cell.row));
}

Value find_cell(Value a, Value b, bool between) {
    TableObject* t = self_table();
    POINT p = point_designator(a, b);
    int32_t column, row;
    t->cell_at_point(p.x, p.y, between, column, row);
    return make_point_value(column, row);
}

Value m_find_cell(Value a, Value b) { return find_cell(a, b, false); }
Value m_find_intercell(Value a, Value b) { return find_cell(a, b, true); }

Value m_cell_visible_p(Value a, Value b) {
    TableObject* t = self_table();
    TableCell cell = cell_designator(a, b);
    return truth(t->cell_is_visible(cell.column, cell.row));
}

Value m_set_content_no_flicker(Value list, Value key) {
    TableObject* t = self_table();
    t->set_content_no_flicker(list, is_true_value(key) ? key : symbol_value(table_syms.car));
    return no_value;
}

Value m_set_content_and_top_row(Value list, Value row) {
    self_table()->set_content_and_top_row(list, fixnum_payload(row));
    return no_value;
}

// Drawing is off while the values go in and on again after, however they
// end; nothing is repainted for it.
class DrawingOff {
public:
    explicit DrawingOff(TableObject* t) : table_(t) { t->set_draw(false); }
    ~DrawingOff() { table_->set_draw(true); }
    DrawingOff(const DrawingOff&) = delete;
    DrawingOff& operator=(const DrawingOff&) = delete;

private:
    TableObject* table_;
};

// The content goes in before the widths, so that widths meant for the
// new columns find them.
Value m_set_table_values(Value list, Value row, Value widths) {
    TableObject* t = self_table();
    DrawingOff off(t);
    if (list != nil) {
        if (row == nil) t->install_content(list);
        else t->set_content_and_top_row(list, fixnum_payload(row));
        t->set_draw(false);
    }
    if (widths != nil) t->set_column_widths(widths, list != nil);
    return no_value;
}

Value m_set_sizeable_columns(Value on) {
    TableObject* t = self_table();
    if (is_true_value(on)) t->table_flags |= TABLE_SIZEABLE_COLUMNS;
    else t->table_flags &= ~TABLE_SIZEABLE_COLUMNS;
    return no_value;
}

Value m_get_draw_p() { return truth(self_table()->drawing_cells()); }

Value m_set_draw_p(Value on) {
    self_table()->set_draw(is_true_value(on));
    return no_value;
}

Value m_get_modifiers_p() { return truth(self_table()->has_matrix()); }

Value m_set_column_widths(Value list) { return self_table()->set_column_widths(list, false); }
Value m_get_column_widths() { return self_table()->column_widths(); }

Value m_set_column_width(Value column, Value width) {
    return self_table()->set_column_width(fixnum_payload(column), fixnum_payload(width));
}

Value m_get_column_width(Value column) { return make_fixnum(self_table()->column_width(fixnum_payload(column))); }

Value m_show_cell_selection(Value column, Value row, Value) {
    self_table()->show_cell_selection(fixnum_payload(column), fixnum_payload(row));
    return no_value;
}

Value m_get_global_properties() { return self_table()->global_properties; }
Value m_get_column_properties() { return self_table()->column_properties; }
Value m_get_row_properties() { return self_table()->row_properties; }
Value m_get_cell_properties() { return self_table()->cell_properties; }

Value m_set_global_properties(Value list) {
    self_table()->global_properties = list;
    return no_value;
}

Value m_set_column_properties(Value list) {
    self_table()->replace_column_properties(list);
    return no_value;
}

Value m_set_row_properties(Value list) {
    self_table()->replace_row_properties(list);
    return no_value;
}

Value m_set_cell_properties(Value list) {
    self_table()->replace_cell_properties(list);
    return no_value;
}

void intern_table_symbols() {
    TableSymbols& s = table_syms;
    auto none = [](const char* name) { return define_global(name, no_value); };
    // The property keys are keywords: each its own value.
    auto keyword = [](const char* name) { return intern_keyword(name); };
    s.table_p = none("table?");
    s.bounds = none("bounds");
    s.content = none("content");
    s.cell_size = none("cell-size");
    s.column_widths = none("column-widths");
    s.column_titles = none("column-titles");
    s.row_titles = none("row-titles");
    s.select_row_p = none("select-row?");
    s.select_outside_p = none("select-outside?");
    s.multi_select_p = none("multi-select?");
    s.modifiers_p = none("modifiers?");
    s.vertical_lines_p = none("vertical-lines?");
    s.horizontal_lines_p = none("horizontal-lines?");
    s.global_properties = none("global-properties");
    s.column_properties = none("column-properties");
    s.row_properties = none("row-properties");
    s.cell_properties = none("cell-properties");
    s.kw_color = keyword(":color");
    s.kw_color_fore = keyword(":color-fore");
    s.kw_font = keyword(":font");
    s.kw_string = keyword(":string");
    s.kw_alignment = keyword(":alignment");
    s.kw_left_margin = keyword(":left-margin");
    s.kw_single_line_p = keyword(":single-line?");
    s.kw_top_border_p = keyword(":top-border?");
    s.kw_bottom_border_p = keyword(":bottom-border?");
    s.kw_left_border_p = keyword(":left-border?");
    s.kw_right_border_p = keyword(":right-border?");
    s.kw_title_p = keyword(":title?");
    s.kw_page_break_p = keyword(":page-break?");
    s.kw_unbreakable_p = keyword(":unbreakable?");
    s.select_all = none("select-all");
    s.select_row = none("select-row");
    s.select_column = none("select-column");
    s.paint_cell = none("paint-cell");
    s.draggable_cells_p = none("draggable-cells?");
    s.init_header = none("init-header");
    s.print_header = none("print-header");
    s.print_footer = none("print-footer");
    s.finalize_print = none("finalize-print");
    s.scroll_window = none("scroll-window");
    s.car = none("car");
    s.show_cell_selection = none("show-cell-selection");
    // Sent after a type-ahead choice.
    s.select = none("select");
}

}  // namespace

void tables_module_init() {
    intern_table_symbols();
    Value c = make_language_class("obj-table", reinterpret_cast<Factory>(table_factory), window_class());
    register_method4(c, "paint-cell", m_paint_cell);
    register_method0(c, "get-table?", get_table_flag<&TableObject::two_dimensional>);
    register_method1(c, "set-table?", set_table_flag<&TableObject::two_dimensional>);
    register_method2(c, "add-column", m_add_column);
    register_method2(c, "add-row", m_add_row);
    register_method2(c, "del-column", m_del_column);
    register_method2(c, "del-row", m_del_row);
    register_method2(c, "get-cell", m_get_cell);
    register_method3(c, "set-cell", m_set_cell);
    register_method0(c, "top-visible-column", m_top_visible_column);
    register_method0(c, "top-visible-row", m_top_visible_row);
    register_method0(c, "get-cell-width", m_get_cell_width);
    register_method0(c, "get-cell-height", m_get_cell_height);
    register_method0(c, "get-nb-columns", m_get_nb_columns);
    register_method0(c, "get-nb-rows", m_get_nb_rows);
    register_method0(c, "get-bounds", m_get_bounds);
    register_method0(c, "get-cell-size", m_get_cell_size);
    register_method1(c, "set-cell-size", m_set_cell_size);
    register_method0(c, "auto-scroll", m_auto_scroll);
    register_method2(c, "cell-rect", m_cell_rect);
    register_method2(c, "find-cell", m_find_cell);
    register_method2(c, "find-intercell", m_find_intercell);
    register_method2(c, "cell-visible?", m_cell_visible_p);
    register_method2(c, "set-content-no-flicker", m_set_content_no_flicker);
    register_method2(c, "set-content-and-top-row", m_set_content_and_top_row);
    register_method3(c, "set-table-values", m_set_table_values);
    register_method1(c, "set-sizeable-columns", m_set_sizeable_columns);
    register_method0(c, "get-draw?", m_get_draw_p);
    register_method1(c, "set-draw?", m_set_draw_p);
    register_method0(c, "get-modifiers?", m_get_modifiers_p);
    register_method1(c, "set-column-widths", m_set_column_widths);
    register_method0(c, "get-column-widths", m_get_column_widths);
    register_method2(c, "set-column-width", m_set_column_width);
    register_method1(c, "get-column-width", m_get_column_width);
    register_method1(c, "set-horizontal-lines?", set_table_flag<&TableObject::horizontal_lines>);
    register_method0(c, "get-horizontal-lines?", get_table_flag<&TableObject::horizontal_lines>);
    register_method1(c, "set-vertical-lines?", set_table_flag<&TableObject::vertical_lines>);
    register_method0(c, "get-vertical-lines?", get_table_flag<&TableObject::vertical_lines>);
    register_method3(c, "show-cell-selection", m_show_cell_selection);
    register_method0(c, "get-global-properties", m_get_global_properties);
    register_method1(c, "set-global-properties", m_set_global_properties);
    register_method0(c, "get-column-properties", m_get_column_properties);
    register_method1(c, "set-column-properties", m_set_column_properties);
    register_method0(c, "get-row-properties", m_get_row_properties);
    register_method1(c, "set-row-properties", m_set_row_properties);
    register_method0(c, "get-cell-properties", m_get_cell_properties);
    register_method1(c, "set-cell-properties", m_set_cell_properties);
}

}  // namespace tolvar
