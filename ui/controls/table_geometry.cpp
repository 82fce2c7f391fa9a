// Where the cells of a table lie in its view: the cell sizes and column
// widths, the title rows and columns, the visible range, cells and points,
// invalidation, and the table's own scrolling in whole rows and columns,
// which keeps the title bands in place. Coordinates are the view's own; V
// is the view rect.
//
// The explicit column edges live in a raw heap block (a body that moves
// when the collector compacts): its address is read again after anything
// that allocates. The edges are 16-bit, as the block keeps them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/eval.h"
#include "core/list_builder.h"
#include "core/memory.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/send.h"
#include "graphics/geometry.h"
#include "library/lists.h"
#include "ui/controls/table_object.h"
#include "ui/controls/table_support.h"
#include "ui/events/scrolling.h"
#include "ui/window/invalidation.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_fonts.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

int32_t kept_edges(Value block) {
    uint16_t size;
    std::memcpy(&size, cell_data_bytes(block), 2);
    return (size - 2) / 2;
}

int16_t* edges_of(Value block) { return reinterpret_cast<int16_t*>(cell_data_bytes(block) + 2); }

// A block of n edges; error 2 when its size word cannot hold them.
Value new_edges(int32_t n) { return alloc_raw_block(2 * static_cast<uint32_t>(n)); }

int32_t view_width(const TableObject* t) { return t->view_rect.right - t->view_rect.left; }
int32_t view_height(const TableObject* t) { return t->view_rect.bottom - t->view_rect.top; }

// Rows far down the list give coordinates far off the view: kept within
// a range that later sums cannot overflow.
LONG coordinate(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, -(1 << 29), 1 << 29)); }

}  // namespace

int32_t TableObject::column_position(int32_t i) {
    if (column_positions == nil || i <= 0) return i * cell_width;
    int32_t n = kept_edges(column_positions);
    const int16_t* p = edges_of(column_positions);
    if (i < n) return p[i];
    return p[n - 1] + (i - (n - 1)) * cell_width;
}

void extend_column_positions(TableObject* t) {
    if (t->column_positions == nil) return;
    int32_t wanted = t->column_count + 1;
    int32_t n = kept_edges(t->column_positions);
    if (n >= wanted) return;
    Value block = new_edges(wanted);
    // The allocation may have moved the old block's body.
    const int16_t* old = edges_of(t->column_positions);
    int16_t* p = edges_of(block);
    std::memcpy(p, old, 2 * n);
    for (int32_t i = n; i < wanted; ++i) p[i] = static_cast<int16_t>(p[i - 1] + t->cell_width);
    t->column_positions = block;
}

void TableObject::fit_columns(int16_t n) {
    if (cell_size.x != 0) return;
    cell_width = clamp_to_short(std::max<int32_t>(view_width(this) / std::max<int16_t>(n, 1) + 1, 1));
}

void TableObject::set_cell_size(int32_t w, int32_t h) {
    if (w == cell_size.x && h == cell_size.y) return;
    cell_size = POINT{w, h};
    if (w != 0) cell_width = clamp_to_short(std::max<int32_t>(w, 1));
    else fit_columns(column_count);
    cell_height = h != 0 ? clamp_to_short(std::max<int32_t>(h, 1))
                         : std::max<int16_t>(line_height_for_font(this, window_font), 1);
    update_visible_range();
    invalidate_view();
}

Value TableObject::set_column_widths(Value list, bool forced) {
    if (!is_pair(list)) {
        column_positions = nil;
        update_visible_range();
        return nil;
    }
    int32_t given = 0;
    for (Value l = list; is_pair(l); l = cdr(l), ++given) {
        Value w = car(l);
        if (!is_fixnum(w) || fixnum_payload(w) < 0 || fixnum_payload(w) > 65535) raise_error(ERR_TYPE, w);
    }
    if (given != column_count && !forced) return nil;
    // Widths past the columns are kept for columns added later; a column
    // the list does not reach keeps its width.
    int32_t n = std::max<int32_t>(given, column_count) + 1;
    Value block = new_edges(n);
    int16_t* p = edges_of(block);
    p[0] = 0;
    Value l = list;
    for (int32_t i = 1; i < n; ++i) {
        int32_t width;
        if (is_pair(l)) {
            width = fixnum_payload(car(l));
            l = cdr(l);
        } else {
            width = column_position(i) - column_position(i - 1);
        }
        p[i] = static_cast<int16_t>(p[i - 1] + width);
    }
    column_positions = block;
    invalidate_view();
    update_visible_range();
    return list;
}

Value TableObject::column_widths() {
    ListBuilder widths;
    RootedValue kept(nil);
    for (int32_t i = 0; i < column_count; ++i) {
        widths.add(make_fixnum(column_position(i + 1) - column_position(i)));
        kept = widths.list();
    }
    return widths.list();
}

Value TableObject::set_column_width(int32_t column, int32_t width) {
    if (column < 0 || column >= column_count) return nil;
    if (column_positions == nil) {
        Value block = new_edges(column_count + 1);
        int16_t* p = edges_of(block);
        for (int32_t i = 0; i <= column_count; ++i) p[i] = static_cast<int16_t>(i * cell_width);
        column_positions = block;
    }
    int16_t* p = edges_of(column_positions);
    int32_t n = kept_edges(column_positions);
    int32_t d = width - (p[column + 1] - p[column]);
    for (int32_t i = column + 1; i < n; ++i) p[i] = static_cast<int16_t>(p[i] + d);
    if (window_is_user_visible(this) && drawing_cells()) {
        RECT r{coordinate(int64_t(view_rect.left) + p[column] - column_position(top_column)), view_rect.top,
               view_rect.right, view_rect.bottom};
        InvalRect(this, r, true);
    }
    update_visible_range();
    return make_fixnum(width);
}

int16_t TableObject::column_width(int32_t column) {
    if (column < 0 || column >= column_count) return -1;
    return clamp_to_short(column_position(column + 1) - column_position(column));
}

int32_t TableObject::column_x(int32_t column) {
    if (column < -1) return view_rect.left - 1;
    if (column == -1) return view_rect.left;
    if (column >= display_columns()) return view_rect.right + 1;
    return coordinate(int64_t(view_rect.left) + column_position(column) - column_position(top_column));
}

void TableObject::count_titles() {
    int16_t columns = 0;
    Value v;
    for (Value l = column_properties; columns < column_count && is_pair(l); l = cdr(l), ++columns) {
        if (!plist_lookup(table_syms.kw_title_p, car(l), v)) break;
    }
    int32_t rows = 0;
    for (Value l = row_properties; rows < row_count && is_pair(l); l = cdr(l), ++rows) {
        if (!plist_lookup(table_syms.kw_title_p, car(l), v)) break;
    }
    title_columns_ = columns;
    title_rows_ = rows;
}

void TableObject::update_visible_range() {
    int64_t rows = (int64_t(view_height(this)) + cell_height - 1) / cell_height + top_row - 1;
    last_row = static_cast<int32_t>(std::min<int64_t>(rows, row_count - 1));
    int32_t columns = display_columns();
    int32_t last;
    if (column_positions == nil) {
        last = view_width(this) / cell_width + top_column + 1;
    } else {
        int32_t base = column_position(top_column);
        last = top_column;
        while (last < columns && column_position(last) < base + view_rect.right) ++last;
    }
    last_column = clamp_to_short(std::min<int32_t>(last, columns - 1));
}

RECT TableObject::cell_rect(int32_t column, int32_t row) {
    if (column < 0 || column >= display_columns() || row < 0 || row >= row_count) return RECT{0, 0, 0, 0};
    int32_t oc = column < title_columns_ ? 0 : top_column;
    int32_t orow = row < title_rows_ ? 0 : top_row;
    int64_t left, right;
    if (column_positions == nil) {
        left = int64_t(view_rect.left) + int64_t(column - oc) * cell_width;
        right = left + cell_width;
    } else {
        int32_t base = column_position(oc);
        left = int64_t(view_rect.left) + column_position(column) - base;
        right = int64_t(view_rect.left) + column_position(column + 1) - base;
    }
    int64_t top = int64_t(view_rect.top) + int64_t(row - orow) * cell_height;
    return RECT{coordinate(left), coordinate(top), coordinate(right), coordinate(top + cell_height)};
}

void TableObject::cell_at_point(int32_t x, int32_t y, bool between, int32_t& column, int32_t& row) {
    const RECT& v = view_rect;
    if (x < v.left) column = between ? -1 : -4;
    else if (x > v.right) column = -3;
    else if (x == v.left) column = -1;
    else if (column_positions == nil) column = (x - v.left + (between ? cell_width / 2 : 0)) / cell_width + top_column;
    else {
        int32_t d = x - v.left + column_position(top_column);
        int32_t columns = display_columns();
        int32_t i = top_column;
        while (i < columns && d >= column_position(i)) ++i;
        column = i - 1;
    }
    if (y < v.top) row = between ? -1 : -4;
    else if (y > v.bottom) row = -3;
    else if (y == v.top) row = -1;
    else row = (y - v.top + (between ? cell_height / 2 : 0)) / cell_height + top_row;
}

bool TableObject::cell_is_visible(int32_t column, int32_t row) const {
    return (column == -1 || (column >= top_column && column <= last_column)) &&
           (row == -1 || (row >= top_row && row <= last_row));
}

void TableObject::invalidate_cell(int32_t column, int32_t row) {
    if (!window_is_user_visible(this) || !drawing_cells() || column < 0 || row < 0) return;
    // Title cells show whatever the offsets.
    bool column_shown = column < title_columns_ || (column >= top_column && column <= last_column);
    bool row_shown = row < title_rows_ || (row >= top_row && row <= last_row);
    if (column_shown && row_shown) InvalRect(this, cell_rect(column, row), true);
}

void TableObject::invalidate_margins() {
    if (!window_is_user_visible(this) || !drawing_cells()) return;
    RECT r = cell_rect(last_column, last_row);
    const RECT& v = view_rect;
    if (EmptyRect(r)) {
        InvalRect(this, v, true);
        return;
    }
    // Right of the last column down to the bottom, so that the corner
    // beyond both goes too; below the last row.
    InvalRect(this, RECT{r.right, v.top, v.right, v.bottom}, true);
    InvalRect(this, RECT{v.left, r.bottom, r.right, v.bottom}, true);
}

void TableObject::invalidate_view() {
    if (window_is_user_visible(this) && drawing_cells()) InvalRect(this, view_rect, true);
}

int32_t TableObject::page_height() {
    return std::max<int32_t>(view_height(this) / cell_height - title_rows_, 1);
}

void TableObject::view_rect_update() {
    fit_columns(column_count);
    update_visible_range();
    InvalRect(this, bounds, true);
}

void TableObject::size_update(int32_t old_width, int32_t old_height) {
    TreeWalk walk;
    WindowObject::size_update(old_width, old_height);
    fit_columns(column_count);
    update_visible_range();
    notify_adjust_scroll(this);
}

void TableObject::scroll(int32_t dx, int32_t dy, bool copy) {
    int32_t rows = std::max(std::min(dy, row_count - last_row + 1), -top_row);
    int32_t columns = std::max(std::min(dx, column_count - last_column + 1), -int32_t(top_column));
    int32_t px = column_x(top_column + columns) - column_x(top_column);
    top_row += rows;
    top_column = clamp_to_short(top_column + columns);
    update_visible_range();
    WindowObject::scroll(px, int32_t(int64_t(rows) * cell_height), copy);
}

namespace {

// One band of the view and how far its pixels move.
struct Band {
    RECT rect;
    int32_t dx, dy;
};

}  // namespace

void TableObject::pixel_scroll(int32_t dx, int32_t dy, bool copy) {
    if (dx == 0 && dy == 0) return;
    TreeWalk walk;
    scroll_h = scroll_h_after(scroll_h, dx);
    scroll_v = scroll_v_after(scroll_v, dy);
    if (!scroll_children(this, dx, dy)) return;
    if (offscreen_owner) offscreen_owner->full_copy_pending = 1;
    const RECT& v = view_rect;
    if (!drawing || !copy || offscreen_owner || std::llabs(dx) >= view_width(this) ||
        std::llabs(dy) >= view_height(this)) {
        InvalRect(this, v, true);
    } else {
        // The title columns and rows stay: the band right of the title
        // columns and above the scrolled rows moves across only, the band
        // below the title rows and left of the scrolled columns down only,
        // the scrolled cells both ways. Bands moving alike move together.
        LONG tx = std::clamp<LONG>(coordinate(int64_t(v.left) + column_position(title_columns_)), v.left, v.right);
        LONG ty = std::clamp<LONG>(coordinate(int64_t(v.top) + int64_t(title_rows_) * cell_height), v.top, v.bottom);
        Band top{{tx, v.top, v.right, ty}, -dx, 0};
        Band left{{v.left, ty, tx, v.bottom}, 0, -dy};
        Band cells{{tx, ty, v.right, v.bottom}, -dx, -dy};
        if (dy == 0) {
            cells.rect.top = v.top;
            top.rect = RECT{0, 0, 0, 0};
        }
        if (dx == 0) {
            cells.rect.left = v.left;
            left.rect = RECT{0, 0, 0, 0};
        }
        for (const Band& b : {top, left, cells}) {
            if (EmptyRect(b.rect) || (b.dx == 0 && b.dy == 0)) continue;
            scroll_window_bits(this, b.dx, b.dy, b.rect, true);
        }
    }
    if (drawing && copy && window_is_user_visible(this) && system_window && system_window->hwnd) {
        windows_call([&] { UpdateWindow(system_window->hwnd); });
    }
}

void TableObject::scroll_selection_into_view() {
    TableCell cell{0, 0};
    if (has_matrix()) {
        if (selected_count < 1 || !selected_cells(true, cell)) return;
    } else {
        if (!has_current_cell()) return;
        cell = TableCell{selected_column, selected_row};
    }
    if (cell.column >= top_column && cell.column <= last_column && cell.row >= top_row && cell.row <= last_row) return;
    TreeWalk walk;
    send_to_object(language_object, table_syms.scroll_window, make_fixnum(cell.column - top_column),
                   make_fixnum(cell.row - top_row), t_object);
    if (window_alive(this)) notify_adjust_scroll(this);
}

}  // namespace tolvar
