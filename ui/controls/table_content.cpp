// The table's object and its content: construction, marking, open, the
// grid of cells and of matrix states, the property lookup, reading and
// writing cells, the replacements of the content and the adding and
// deleting of rows and columns.
#include <algorithm>
#include <exception>

#include "core/collector.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/list_builder.h"
#include "core/memory.h"
#include "core/rooted_value.h"
#include "graphics/geometry.h"
#include "library/equality.h"
#include "library/lists.h"
#include "library/native_links.h"
#include "library/native_objects.h"
#include "library/native_properties.h"
#include "ui/controls/table_object.h"
#include "ui/controls/table_support.h"
#include "ui/events/scrolling.h"
#include "ui/window/window_fonts.h"
#include "ui/window/window_tree.h"

namespace tolvar {

TableObject::TableObject() = default;

void TableObject::mark() {
    WindowObject::mark();
    gc_mark(content);
    gc_mark(selection_matrix);
    gc_mark(column_positions);
    gc_mark(global_properties);
    gc_mark(column_properties);
    gc_mark(row_properties);
    gc_mark(cell_properties);
    content_rows_.mark();
    matrix_rows_.mark();
    row_property_rows_.mark();
    cell_property_rows_.mark();
}

void TableObject::release() {
    content_rows_.release();
    matrix_rows_.release();
    row_property_rows_.release();
    cell_property_rows_.release();
    WindowObject::release();
}

TableObject* table_object_of(Value language_object) {
    ObjectCore* object = object_to_cpp_object(language_object);
    if (!object->is_table()) raise_error(ERR_TYPE, language_object);
    return static_cast<TableObject*>(object);
}

Value table_factory() { return make_native_object<TableObject>(); }

Value element_at(Value list, int32_t n) { return n < 0 ? nil : list_nth(list, n); }

Value pair_at(Value list, int32_t n) {
    Value tail = n < 0 ? nil : list_nthcdr(list, n);
    return is_pair(tail) ? tail : nil;
}

bool plist_lookup(Value key, Value plist, Value& value) {
    if (!is_pair(plist)) return false;
    Value tail = plist_tail(key, plist);
    if (tail == nil) return false;
    value = plist_value(tail);
    return true;
}

int16_t clamp_to_short(int32_t n) {
    return static_cast<int16_t>(std::clamp<int32_t>(n, INT16_MIN, INT16_MAX));
}

Value make_table_grid(int32_t columns, int32_t rows, bool fill) {
    // Every list made is kept on the lisp stack until it is linked.
    RootedValue entry(nil);
    auto make_entry = [&]() { entry = fill ? cons(make_fixnum(0), nil) : nil; };
    ListBuilder grid;
    RootedValue kept(nil);
    for (int32_t r = 0; r < rows; ++r) {
        if (columns < 1) {
            make_entry();
            grid.add(entry);
        } else {
            ListBuilder row;
            RootedValue kept_row(nil);
            for (int32_t c = 0; c < columns; ++c) {
                make_entry();
                row.add(entry);
                kept_row = row.list();
            }
            grid.add(kept_row);
        }
        kept = grid.list();
    }
    return grid.list();
}

// Constant content (its first pair carries the permanent flag) is copied
// whole, so that the table can change its pairs.
static Value own_copy(Value list) {
    if (is_pair(list) && (cell_of(list)->word0 & PERMANENT_BIT)) return list_copy_tree(list);
    return list;
}

static bool slot_true(TableObject* t, Value name) { return is_true_value(cpp_object_property(t, name)); }

static int16_t column_count_of(Value list, bool two_dimensional) {
    if (!is_pair(list)) return 0;
    return two_dimensional ? clamp_to_short(list_length(car(list))) : 1;
}

void TableObject::open() {
    window_open(this);
    RootedValue bounds(cpp_object_property(this, table_syms.bounds));
    RootedValue size(cpp_object_property(this, table_syms.cell_size));
    RootedValue list(cpp_object_property(this, table_syms.content));
    RootedValue widths(cpp_object_property(this, table_syms.column_widths));
    two_dimensional = slot_true(this, table_syms.table_p);
    select_row = slot_true(this, table_syms.select_row_p);
    select_outside = slot_true(this, table_syms.select_outside_p);
    multi_select = slot_true(this, table_syms.multi_select_p);
    bool modifiers = !multi_select && slot_true(this, table_syms.modifiers_p);
    global_properties = cpp_object_property(this, table_syms.global_properties);
    replace_column_properties(cpp_object_property(this, table_syms.column_properties));
    replace_row_properties(cpp_object_property(this, table_syms.row_properties));
    replace_cell_properties(cpp_object_property(this, table_syms.cell_properties));
    cell_size = point_from_value(size);

    if (list == nil) {
        POINT grid = point_from_value(bounds);
        row_count = std::max<int32_t>(grid.y, 0);
        column_count = 0;
        if (two_dimensional) {
            column_count = clamp_to_short(std::max<int32_t>(grid.x, 0));
            if (column_count == 0) column_count = widths == nil ? 1 : clamp_to_short(list_length(widths));
        }
        replace_content(make_table_grid(two_dimensional ? column_count : 0, row_count, false));
    } else {
        replace_content(own_copy(list));
        column_count = column_count_of(content, two_dimensional);
        row_count = list_length(content);
    }
    if (cell_size.x != 0) cell_width = clamp_to_short(std::max<int32_t>(cell_size.x, 1));
    else fit_columns(column_count);
    cell_height = cell_size.y != 0 ? clamp_to_short(std::max<int32_t>(cell_size.y, 1))
                                   : std::max<int16_t>(line_height_for_font(this, window_font), 1);

    selected_column = -1;
    selected_row = anchor_row = -1;
    table_flags = TABLE_DRAW;
    top_column = 0;
    top_row = 0;
    count_titles();
    update_visible_range();
    replace_matrix(nil);
    selected_count = 0;
    if (multi_select || modifiers) {
        table_flags |= TABLE_MATRIX;
        clear_matrix();
    }
    column_positions = nil;
    if (widths != nil) set_column_widths(widths, false);
}

void TableObject::replace_content(Value list) {
    content = list;
    content_rows_.forget();
}

void TableObject::replace_matrix(Value matrix) {
    selection_matrix = matrix;
    matrix_rows_.forget();
}

void TableObject::replace_row_properties(Value list) {
    row_properties = list;
    row_property_rows_.forget();
    count_titles();
}

void TableObject::replace_cell_properties(Value list) {
    cell_properties = list;
    cell_property_rows_.forget();
}

void TableObject::replace_column_properties(Value list) {
    column_properties = list;
    count_titles();
}

void TableObject::clear_matrix() {
    replace_matrix(make_table_grid(two_dimensional ? column_count : 0, row_count, true));
    selected_count = 0;
}

Value TableObject::cell_holder(int16_t column, int32_t row, bool matrix) {
    Value tail = matrix ? matrix_row(row) : content_row(row);
    if (!is_pair(tail)) return nil;
    return two_dimensional ? pair_at(car(tail), column) : tail;
}

static bool in_grid(const TableObject* t, int32_t column, int32_t row) {
    return column >= 0 && column < t->column_count && row >= 0 && row < t->row_count;
}

Value TableObject::get_cell(int16_t column, int32_t row) {
    if (!in_grid(this, column, row)) return nil;
    Value holder = cell_holder(column, row, false);
    return is_pair(holder) ? car(holder) : nil;
}

void TableObject::set_cell(Value value, int16_t column, int32_t row) {
    if (!in_grid(this, column, row)) return;
    Value holder = cell_holder(column, row, false);
    if (!is_pair(holder)) return;
    set_car_raw(holder, value);
    invalidate_cell(column, row);
}

Value TableObject::cell_property(Value key, int16_t column, int32_t row, Value fallback) {
    CellPlists plists = cell_plists(this, column, row);
    return plists.lookup(key, fallback);
}

CellPlists cell_plists(TableObject* t, int16_t column, int32_t row) {
    CellPlists p;
    Value cells = t->cell_properties == nil ? nil : t->cell_properties_at(row);
    if (is_pair(cells)) p.cell = t->two_dimensional ? element_at(car(cells), column) : car(cells);
    p.column = element_at(t->column_properties, column);
    Value rows = t->row_properties == nil ? nil : t->row_properties_at(row);
    if (is_pair(rows)) p.row = car(rows);
    p.global = t->global_properties;
    return p;
}

bool CellPlists::find(Value key, Value& value) const {
    return plist_lookup(key, cell, value) || plist_lookup(key, column, value) || plist_lookup(key, row, value) ||
           plist_lookup(key, global, value);
}

Value CellPlists::lookup(Value key, Value fallback) const {
    Value v;
    return find(key, v) ? v : fallback;
}

void TableObject::install_content(Value list) {
    replace_content(own_copy(list));
    column_count = column_count_of(content, two_dimensional);
    row_count = list_length(content);
    extend_column_positions(this);
    fit_columns(column_count);
    if (has_matrix()) clear_matrix();
    count_titles();
    update_visible_range();
    invalidate_view();
}

void TableObject::set_content(Value list) {
    selected_column = -1;
    selected_row = anchor_row = -1;
    top_column = 0;
    top_row = 0;
    scroll_h = 0;
    scroll_v = 0;
    install_content(list);
    notify_adjust_scroll(this);
}

// The whole rows the view holds.
static int32_t whole_rows(const TableObject* t) {
    return (t->view_rect.bottom - t->view_rect.top) / t->cell_height;
}

void TableObject::set_content_and_top_row(Value list, int32_t row) {
    set_draw(false);
    install_content(list);
    top_row = std::max<int32_t>(std::min<int32_t>(row, row_count - whole_rows(this)), 0);
    update_visible_range();
    set_draw(true);
    notify_adjust_scroll(this);
    invalidate_view();
}

namespace {

// What the content of a row is compared by: the key applied to a
// two-dimensional row, the element itself of a one-dimensional table.
Value row_item(const TableObject* t, Value element, Value key) {
    return t->two_dimensional ? apply_value(key, element) : element;
}

// The index in the list of the first element matching the item as
// row_item makes it, or -1.
int32_t position_in(const TableObject* t, Value item, Value list, Value key) {
    Value found = list_position(item, list, t->two_dimensional ? key : nil, nil, nil);
    return found == nil ? -1 : value_to_long(found);
}

// When a throw leaves the replacement (out of the image's key function),
// drawing is on again and the whole view painted again: the new content
// went in unseen.
class DrawingBackOnThrow {
public:
    explicit DrawingBackOnThrow(TableObject* t) : table_(t), throws_on_entry_(std::uncaught_exceptions()) {}
    ~DrawingBackOnThrow() {
        if (std::uncaught_exceptions() <= throws_on_entry_ || !window_alive(table_)) return;
        table_->set_draw(true);
        table_->invalidate_view();
    }
    DrawingBackOnThrow(const DrawingBackOnThrow&) = delete;
    DrawingBackOnThrow& operator=(const DrawingBackOnThrow&) = delete;

private:
    TableObject* table_;
    int throws_on_entry_;
};

}  // namespace

void TableObject::set_content_no_flicker(Value list, Value key_function) {
    TreeWalk walk;
    DrawingBackOnThrow drawing_back(this);
    RootedValue new_list(list);
    RootedValue key(key_function != nil ? key_function : symbol_value(table_syms.car));
    const int32_t old_rows = row_count;
    const int16_t old_columns = column_count;
    RootedValue old_selection(get_selection());
    const int32_t old_top = top_row;
    const int32_t old_last = last_row;
    RootedValue old_top_tail(content_row(old_top));

    set_draw(false);
    set_selection(nil);
    if (!window_alive(this)) return;
    install_content(new_list);

    // The anchor: the selected row's old element, else the first visible
    // old row found in the new list.
    int32_t anchor_old = -1, anchor_new = -1;
    RootedValue new_selection(nil);
    auto old_visible = [&](int32_t r) { return r >= old_top && r <= old_last && r < old_rows; };
    if (old_selection != nil) {
        Value first = car(old_selection);
        int32_t r = is_pair(first) ? fixnum_payload(car(first)) : fixnum_payload(first);
        if (old_visible(r)) {
            RootedValue item(row_item(this, element_at(old_top_tail, r - old_top), key));
            int32_t n = position_in(this, item, content, key);
            if (n >= 0) {
                anchor_old = r;
                anchor_new = n;
                new_selection = make_fixnum(n);
            }
        }
    }
    if (anchor_new < 0) {
        RootedValue tail(static_cast<Value>(old_top_tail));
        for (int32_t r = old_top; old_visible(r) && is_pair(tail); ++r, tail = cdr(tail)) {
            RootedValue item(row_item(this, car(tail), key));
            int32_t n = position_in(this, item, content, key);
            if (n >= 0) {
                anchor_old = r;
                anchor_new = n;
                break;
            }
        }
    }
    if (!window_alive(this)) return;

    int32_t unlimited_top = anchor_new < 0 ? 0 : old_top - anchor_old + anchor_new;
    top_row = anchor_new < 0 ? 0 : std::max<int32_t>(std::min<int32_t>(unlimited_top, row_count - whole_rows(this)), 0);
    scroll_v = top_row * cell_height;
    update_visible_range();
    set_selection(new_selection);
    if (!window_alive(this)) return;
    set_draw(true);

    // Only the cells that changed are invalidated: each screen row is
    // compared with the old row it shows in place of.
    const int32_t selected = new_selection == nil ? -1 : fixnum_payload(new_selection);
    const int32_t rows = std::max(old_rows, row_count);
    const int16_t columns = std::max(old_columns, column_count);
    Value old_tail = old_top_tail;
    Value new_tail = content_row(top_row);
    for (int32_t r = top_row, old_r = old_top; r < rows && r <= last_row; ++r, ++old_r) {
        Value old_row = is_pair(old_tail) ? car(old_tail) : nil;
        Value new_row = is_pair(new_tail) ? car(new_tail) : nil;
        for (int16_t c = 0; c < columns && c <= last_column; ++c) {
            if (c < top_column && c >= title_columns()) continue;
            bool changed = old_r >= old_rows || r >= row_count || c >= old_columns || c >= column_count ||
                           (r == selected && unlimited_top < 0);
            if (!changed) {
                Value before = two_dimensional ? element_at(old_row, c) : old_row;
                Value after = two_dimensional ? element_at(new_row, c) : new_row;
                changed = !values_equal(before, after);
            }
            if (changed) invalidate_cell(c, r);
        }
        if (is_pair(old_tail)) old_tail = cdr(old_tail);
        if (is_pair(new_tail)) new_tail = cdr(new_tail);
    }
    invalidate_margins();
    update_visible_range();
    notify_adjust_scroll(this);
}

// After a row or column was added: no current cell, the offsets back to
// the start, a clear matrix, the whole view to paint again.
static void after_grid_change(TableObject* t, bool scroll_back) {
    t->selected_column = -1;
    t->selected_row = t->anchor_row = -1;
    if (scroll_back) {
        t->top_column = 0;
        t->top_row = 0;
    }
    extend_column_positions(t);
    t->count_titles();
    t->update_visible_range();
    if (t->has_matrix()) t->clear_matrix();
    t->invalidate_view();
}

// The last pair of the list at most n pairs in; nil for nil.
static Value pair_before(Value list, int32_t n) {
    if (!is_pair(list)) return nil;
    for (; n > 1 && is_pair(cdr(list)); --n) list = cdr(list);
    return list;
}

int32_t TableObject::add_rows(int32_t count, int32_t at) {
    if (count < 1 || at < 0 || at > row_count || row_count > INT32_MAX - count) return 0;
    if (content != nil) {
        if (at > 0 && !is_pair(content)) return 0;
        Value rows = make_table_grid(two_dimensional ? column_count : 0, count, false);
        Value last = last_pair_of(rows);
        if (at == 0) {
            set_cdr_raw(last, content);
            replace_content(rows);
        } else {
            Value before = pair_before(content, at);
            set_cdr_raw(last, cdr(before));
            set_cdr_raw(before, rows);
            content_rows_.forget();
        }
        row_count += count;
    } else {
        row_count += count;
        if (column_count == 0) return at;
        replace_content(make_table_grid(two_dimensional ? column_count : 0, row_count, false));
    }
    after_grid_change(this, true);
    return at;
}

int16_t TableObject::add_columns(int16_t count, int16_t at) {
    if (!two_dimensional || count < 1 || at < 0 || at >= column_count || column_count > INT16_MAX - count) return 0;
    if (content != nil) {
        for (Value r = content; is_pair(r); r = cdr(r)) {
            Value row = car(r);
            if (at == 0) {
                if (row != nil && !is_pair(row)) continue;
                Value cells = make_table_grid(0, count, false);
                set_cdr_raw(last_pair_of(cells), row);
                set_car_raw(r, cells);
            } else {
                Value before = pair_at(row, at - 1);
                if (before == nil) continue;
                Value cells = make_table_grid(0, count, false);
                set_cdr_raw(last_pair_of(cells), cdr(before));
                set_cdr_raw(before, cells);
            }
        }
        column_count = static_cast<int16_t>(column_count + count);
    } else {
        column_count = static_cast<int16_t>(column_count + count);
        if (row_count == 0) return at;
        replace_content(make_table_grid(column_count, row_count, false));
    }
    after_grid_change(this, true);
    return at;
}

void TableObject::delete_rows(int32_t count, int32_t at) {
    if (count < 1 || at < 0 || at >= row_count) return;
    int32_t k = std::min(count, row_count - at);
    if (at == 0) {
        replace_content(pair_at(content, k));
    } else {
        Value before = pair_at(content, at - 1);
        if (before != nil) set_cdr_raw(before, pair_at(cdr(before), k));
        content_rows_.forget();
    }
    row_count -= k;
    after_grid_change(this, false);
}

void TableObject::delete_columns(int16_t count, int16_t at) {
    if (!two_dimensional || count < 1 || at < 0 || at >= column_count) return;
    int16_t k = std::min<int16_t>(count, static_cast<int16_t>(column_count - at));
    if (at == 0 && count >= column_count) {
        // Every column gone: no rows either, so that the counts, the
        // content and the matrix agree.
        replace_content(nil);
        replace_matrix(nil);
        selected_count = 0;
        row_count = 0;
    } else {
        for (Value r = content; is_pair(r); r = cdr(r)) {
            Value row = car(r);
            if (at == 0) {
                set_car_raw(r, pair_at(row, k));
            } else {
                Value before = pair_at(row, at - 1);
                if (before != nil) set_cdr_raw(before, pair_at(cdr(before), k));
            }
        }
    }
    column_count = static_cast<int16_t>(column_count - k);
    after_grid_change(this, true);
}

void TableObject::set_draw(bool on) {
    if (on) table_flags |= TABLE_DRAW;
    else table_flags &= ~TABLE_DRAW;
}

}  // namespace tolvar
