// TableObject: the native part of an obj-table, a grid control. It shows
// the elements of a language list as cells in rows and columns: a list of
// rows, each a list of cells (two-dimensional), or a plain list, each
// element the one cell of its row. Each cell has display properties from
// four property lists (the cell's, its column's, its row's, everyone's);
// leading rows and columns can be titles that stay in place; the table
// scrolls in whole rows and columns, paints itself, prints page by page,
// keeps a single selection (the current cell) or a matrix of states, and
// finds rows by the first letters typed.
//
// The operations live by concern: content and its replacement
// (table_content.cpp), geometry and scrolling (table_geometry.cpp),
// painting (table_painting.cpp), printing (table_printing.cpp), the
// selection (table_selection.cpp), the mouse and the keys
// (table_input.cpp), the language class (table_methods.cpp).
//
// Rows count in 32 bits (an integer argument's whole payload), columns in
// 16. What the image gives (content, properties) is read as far as it
// goes: a row that is no list, a short row and an odd property list read
// nil where something is missing, nothing is read through a non-pair, and
// a cell that is not there is never written.
//
// Ownership: the language object owns the TableObject through its cpp
// object pointer value; the table owns, for the collector, the values of
// its Value fields and the row tails it keeps of its lists. It changes the
// content's pairs in place (constant content is copied first).
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"
#include "ui/controls/table_rows.h"
#include "ui/window/window_object.h"

namespace tolvar {

// The bits of table_flags.
constexpr uint16_t TABLE_DRAW = 0x0001;              // the table paints, highlights and invalidates
constexpr uint16_t TABLE_MATRIX = 0x0002;            // a selection matrix (multiple selection)
constexpr uint16_t TABLE_ADDITIVE = 0x0004;          // this click adds to the selection
constexpr uint16_t TABLE_EXTEND = 0x0008;            // Shift was down at the press
constexpr uint16_t TABLE_DRAG_SELECTS = 0x0010;      // the drag of an additive click selects
constexpr uint16_t TABLE_DRAG_DESELECTS = 0x0020;    // ... or deselects
constexpr uint16_t TABLE_FIRST_STEP_DONE = 0x0040;   // the click's first tracking step is done
constexpr uint16_t TABLE_SIZEABLE_COLUMNS = 0x0080;  // set-sizeable-columns
constexpr uint16_t TABLE_RESIZING = 0x0100;          // a column resize is in progress
// What a release keeps: all but the click's bits.
constexpr uint16_t TABLE_RELEASE_KEEPS = 0xFE83;

// The states of the matrix entries.
constexpr int32_t CELL_SELECTED = 0x400;
constexpr int32_t CELL_PENDING = 0x800;
constexpr int32_t CELL_MARKED = CELL_SELECTED | CELL_PENDING;

// A cell of the grid.
struct TableCell {
    int16_t column;
    int32_t row;
};

class TableObject : public WindowObject {
public:
    TableObject();

    // The window's values, the table's and the row tails it keeps.
    void mark() override;
    // The row tails' storage, then the window's release.
    void release() override;
    bool is_table() const override { return true; }
    // window_open, then the creation slots, the content, the sizes and
    // the selection mode (table_content.cpp).
    void open() override;

    Value print_window(int16_t x, int16_t y, bool use_offscreen) override;
    void pixel_scroll(int32_t dx, int32_t dy, bool copy) override;
    void scroll(int32_t dx, int32_t dy, bool copy) override;
    int16_t line_width() override { return 1; }
    int16_t line_height() override { return 1; }
    int32_t page_width() override { return 10; }
    int32_t page_height() override;
    void paint() override;
    void mouse_down(int16_t x, int16_t y) override;
    void mouse_up(int16_t x, int16_t y) override;
    void mouse_drag(int16_t x, int16_t y) override;
    void key_down(int16_t character) override;
    void select_all() override;
    void view_rect_update() override;
    void size_update(int32_t old_width, int32_t old_height) override;
    Value get_content() override { return content; }
    void set_content(Value list) override;
    Value get_selection() override;
    void set_selection(Value selection) override;

    // Content (table_content.cpp).
    //
    // The list cell that holds the cell's value (of the content, or of
    // the matrix with matrix set): the column-th tail of the row-th row,
    // or of a one-dimensional table the row-th tail; nil when missing.
    Value cell_holder(int16_t column, int32_t row, bool matrix);
    // The cell's value; nil outside the grid (either end) or missing.
    Value get_cell(int16_t column, int32_t row);
    // Nothing outside the grid or where the cell is missing; else the
    // value stored and the cell invalidated.
    void set_cell(Value value, int16_t column, int32_t row);
    // The first level holding the key wins: the cell's property list,
    // its column's, its row's, the global one; else the default.
    Value cell_property(Value key, int16_t column, int32_t row, Value fallback);
    // The list copied when constant, the counts and the automatic width
    // from it, a clear matrix, the visible range; the view invalidated.
    void install_content(Value list);
    void set_content_and_top_row(Value list, int32_t row);
    // The content replaced keeping the selected element selected and at
    // its screen row; only the cells that changed are invalidated.
    void set_content_no_flicker(Value list, Value key);
    // The index, or 0 when refused.
    int32_t add_rows(int32_t count, int32_t at);
    int16_t add_columns(int16_t count, int16_t at);
    void delete_rows(int32_t count, int32_t at);
    void delete_columns(int16_t count, int16_t at);
    void set_draw(bool on);
    bool drawing_cells() const { return (table_flags & TABLE_DRAW) != 0; }
    bool has_matrix() const { return (table_flags & TABLE_MATRIX) != 0; }
    // The rows: every list read by row goes through these.
    Value content_row(int32_t row) { return content_rows_.at(content, row); }
    Value matrix_row(int32_t row) { return matrix_rows_.at(selection_matrix, row); }
    Value row_properties_at(int32_t row) { return row_property_rows_.at(row_properties, row); }
    Value cell_properties_at(int32_t row) { return cell_property_rows_.at(cell_properties, row); }
    // The lists given, their kept rows forgotten.
    void replace_content(Value list);
    void replace_matrix(Value matrix);
    void replace_row_properties(Value list);
    void replace_cell_properties(Value list);
    void replace_column_properties(Value list);
    // A new matrix of the content's shape, all clear, none counted.
    void clear_matrix();

    // Geometry and scrolling (table_geometry.cpp). V is the view rect.
    //
    // One column for display even when column_count is 0.
    int16_t display_columns() const { return two_dimensional || column_count > 0 ? column_count : 1; }
    // The left edge of column i from the grid's left: explicit or uniform,
    // a column past the positions kept continuing in the uniform width.
    int32_t column_position(int32_t i);
    // The uniform width when the x of cell_size is 0.
    void fit_columns(int16_t n);
    void set_cell_size(int32_t w, int32_t h);
    // Nil for an empty list (uniform widths again) and for a list whose
    // length is not the column count, unless forced; error 2 with an
    // element outside 0 .. 65535; else the list, the widths set.
    Value set_column_widths(Value list, bool forced);
    Value column_widths();
    // Nil outside the columns; else the width, set.
    Value set_column_width(int32_t column, int32_t width);
    int16_t column_width(int32_t column);
    int32_t column_x(int32_t column);
    void update_visible_range();
    RECT cell_rect(int32_t column, int32_t row);
    // The scrolled cell under the point, with the codes -1 (on the left or
    // top edge; left or above for the nearest boundary), -3 (past the
    // right or bottom edge) and -4 (left or above, for a hit test).
    void cell_at_point(int32_t x, int32_t y, bool between, int32_t& column, int32_t& row);
    bool cell_is_visible(int32_t column, int32_t row) const;
    void invalidate_cell(int32_t column, int32_t row);
    void invalidate_margins();
    void invalidate_view();
    // Auto-scroll: scroll-window sent when the selection is out of the
    // visible range.
    void scroll_selection_into_view();
    int16_t title_columns() const { return title_columns_; }
    int32_t title_rows() const { return title_rows_; }
    // The title columns and rows counted again from the properties.
    void count_titles();

    // Painting (table_painting.cpp).
    //
    // Paints the title zones that meet the area and answers the rest.
    RECT paint_area(const RECT& area);
    void paint_cells(int32_t c0, int32_t r0, int32_t c1, int32_t r1);
    // The default cell: text flowing into empty neighbours, borders.
    void draw_cell(Value value, int16_t column, int32_t row, const RECT& rect);
    void draw_grid_lines(int32_t c0, int32_t r0, int32_t c1, int32_t r1);

    // The selection (table_selection.cpp).
    void hilite_cell(int32_t column, int32_t row, bool now, bool on);
    // The default show-cell-selection: the mark's rect inverted.
    void show_cell_selection(int32_t column, int32_t row);
    void select_cell(bool on, int32_t column, int32_t row);
    void select_rectangle(bool on, bool clear_outside, int32_t c0, int32_t r0, int32_t c1, int32_t r1, bool commit);
    // 1 clears every mark, 3 turns pending marks into selections.
    void hilite_range(int mode);
    // With find, the next marked cell from the position on (the position
    // moved to it); without, whether the cell at the position is marked.
    bool selected_cells(bool find, TableCell& position);
    // The state of a matrix entry; 0 without one.
    int32_t cell_state(int32_t column, int32_t row);
    // Moves a matrix state between clear, selected and pending.
    void set_cell_state(int32_t column, int32_t row, int32_t state);
    bool cell_marked(int32_t column, int32_t row) { return (cell_state(column, row) & CELL_MARKED) != 0; }
    bool has_current_cell() const { return selected_column >= 0 && selected_row >= 0; }

    // The mouse and the keys (table_input.cpp).
    void track_selection(int16_t x, int16_t y);
    void select_cell_at(int32_t column, int32_t row);
    void select_by_click(int32_t column, int32_t row, int32_t state);
    void draw_resize_line(int32_t x, bool move);

    POINT cell_size{0, 0};     // the cell-size property; 0 on an axis: automatic
    int16_t cell_width = 1;    // the uniform column width, at least 1
    int16_t cell_height = 1;   // the row height, at least 1
    int16_t column_count = 0;
    int32_t row_count = 0;
    int16_t top_column = 0;    // the horizontal scroll offset, in columns
    int32_t top_row = 0;       // the vertical one, in rows
    int16_t last_column = -1;  // the visible range: top_column .. last_column x top_row .. last_row
    int32_t last_row = -1;
    Value column_positions = nil;  // nil, or a raw heap block of at least column_count + 1 int16 edges
    int16_t selected_column = -1;  // the current cell; -1 when none
    int32_t selected_row = -1;
    int32_t anchor_row = -1;   // where a row-selection range started
    uint16_t table_flags = 0;
    Value content = nil;
    Value selection_matrix = nil;  // one-element lists holding a fixnum state, the content's shape
    int32_t selected_count = 0;    // matrix entries marked selected or pending
    int16_t resize_line_x = -1;    // the column-resize line drawn now; -1 when none
    int16_t resize_column = 0;
    int16_t resize_limit_x = 0;
    uint8_t two_dimensional = 0;
    uint8_t tracking[2] = {0, 0};  // a press started a selection drag
    uint8_t vertical_lines = 0;
    uint8_t horizontal_lines = 0;
    uint8_t select_row = 0;
    uint8_t select_outside = 0;
    uint8_t multi_select = 0;
    uint32_t type_ahead_tick = 0;  // the millisecond count of the last key accepted
    char type_ahead[16] = {};      // at most 15 characters
    Value global_properties = nil;
    Value column_properties = nil;
    Value row_properties = nil;
    Value cell_properties = nil;

private:
    RowTails content_rows_, matrix_rows_, row_property_rows_, cell_property_rows_;
    int16_t title_columns_ = 0;
    int32_t title_rows_ = 0;
};

// The TableObject of a language object; error 2 with the value when it is
// not opened or its native part is no table.
TableObject* table_object_of(Value language_object);

// The factory of obj-table.
Value table_factory();

// The symbols the table reads and sends, interned by its module.
struct TableSymbols {
    Value table_p, bounds, content, cell_size, column_widths, column_titles, row_titles, select_row_p,
        select_outside_p, multi_select_p, modifiers_p, vertical_lines_p, horizontal_lines_p, global_properties,
        column_properties, row_properties, cell_properties, kw_color, kw_color_fore, kw_font, kw_string,
        kw_alignment, kw_left_margin, kw_single_line_p, kw_top_border_p, kw_bottom_border_p, kw_left_border_p,
        kw_right_border_p, kw_title_p, kw_page_break_p, kw_unbreakable_p, select_all, select_row, select_column,
        paint_cell, draggable_cells_p, init_header, print_header, print_footer, finalize_print, scroll_window, car,
        show_cell_selection, select;
};
extern TableSymbols table_syms;

}  // namespace tolvar
