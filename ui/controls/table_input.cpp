// The table under the mouse and the keys: a press takes the focus for a
// table that handles keys, sends the header clicks (select-all,
// select-row, select-column) or starts a column resize, and otherwise
// selects by the rules of the selection mode, Shift and Control; the drag
// extends what the press began; the release ends it. A key typed finds the
// first row whose first cell orders at or after the letters typed within a
// second of each other.
//
// A column resize moves the boundary nearest the press: the column left
// of it gets the width from its left edge (the limit of the line) to the
// line. The line is drawn by inverting the pixels under it, so that
// drawing it again takes it away.
#include <algorithm>
#include <cstring>

#include "core/eval.h"
#include "core/registration.h"
#include "core/seams.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/value_text.h"
#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "graphics/dc_objects.h"
#include "library/characters.h"
#include "library/classes.h"
#include "ui/controls/table_object.h"
#include "ui/controls/table_support.h"
#include "ui/window/activation.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

bool key_down_now(int virtual_key) { return GetKeyState(virtual_key) < 0; }

bool shown_and_drawing(TableObject* t) { return window_is_user_visible(t) && t->drawing_cells(); }

// The boundary nearest x among the edges of the columns shown, and the
// column left of it; false when no column lies left of it.
bool nearest_boundary(TableObject* t, int32_t x, int16_t& column, int32_t& left_edge) {
    int32_t last = std::min<int32_t>(t->last_column + 1, t->column_count);
    int32_t best = -1;
    int64_t best_distance = INT64_MAX;
    for (int32_t k = std::max<int32_t>(t->top_column, 1); k <= last; ++k) {
        int64_t edge = int64_t(t->view_rect.left) + t->column_position(k) - t->column_position(t->top_column);
        int64_t distance = edge > x ? edge - x : x - edge;
        if (distance < best_distance) {
            best_distance = distance;
            best = k;
        }
    }
    if (best < 1) return false;
    column = static_cast<int16_t>(best - 1);
    left_edge = static_cast<int32_t>(int64_t(t->view_rect.left) + t->column_position(best - 1) -
                                     t->column_position(t->top_column));
    return true;
}

// The resize line followed to x, kept between its limit and V's right.
void follow_resize_line(TableObject* t, int32_t x) {
    t->draw_resize_line(std::clamp<int32_t>(x, t->resize_limit_x, std::max<int32_t>(t->view_rect.right, t->resize_limit_x)),
                        true);
}

void start_column_resize(TableObject* t, int16_t x) {
    int16_t column;
    int32_t left_edge;
    if (!nearest_boundary(t, x, column, left_edge)) return;
    SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
    t->table_flags |= TABLE_RESIZING;
    t->resize_line_x = -1;
    t->resize_column = column;
    t->resize_limit_x = clamp_to_short(left_edge);
    t->draw_resize_line(t->resize_limit_x, false);
    follow_resize_line(t, x);
}

void end_column_resize(TableObject* t) {
    int32_t width = std::max<int32_t>(t->resize_line_x - t->resize_limit_x, 0);
    bool drawn = t->resize_line_x != -1;
    t->draw_resize_line(t->resize_limit_x, false);
    t->draw_resize_line(-1, true);
    if (drawn) t->set_column_width(t->resize_column, width);
}

// The cell, or with select_row its row, selected or cleared: a row is
// selected when committed, else marked pending with the other pending
// marks cleared; it becomes the anchor and its cell the current one.
void mark_cell_or_row(TableObject* t, bool on, int32_t c, int32_t r, bool commit) {
    if (!t->select_row) {
        t->select_cell(on, c, r);
        return;
    }
    t->select_rectangle(on, !commit, 0, r, t->column_count - 1, r, commit);
    t->anchor_row = r;
    t->selected_column = static_cast<int16_t>(c);
    t->selected_row = r;
}

}  // namespace

void TableObject::draw_resize_line(int32_t x, bool move) {
    if (move) {
        if (x == resize_line_x) return;
        if (resize_line_x != -1) draw_resize_line(resize_line_x, false);
        resize_line_x = clamp_to_short(x);
        if (x == -1) return;
    }
    if (x == -1) return;
    WindowFocus focus(this);
    HDC dc = current_port.dc;
    if (!dc) return;
    SavedClip clip(dc);
    ClipRect(view_rect);
    Rop2 inverting(dc, R2_NOT);
    MoveTo(clamp_to_short(x), clamp_to_short(view_rect.top));
    LineTo(clamp_to_short(x), clamp_to_short(view_rect.bottom));
}

void TableObject::mouse_down(int16_t x, int16_t y) {
    TreeWalk walk;
    bool drag = is_true_value(value_in_object_context(language_object, table_syms.draggable_cells_p));
    if (window_handles_keys(this)) set_focus_window(this);
    if (!window_alive(this) || !shown_and_drawing(this)) return;
    if (has_matrix()) {
        bool control = key_down_now(VK_CONTROL);
        if (multi_select ? !control : control) table_flags |= TABLE_ADDITIVE;
        if (key_down_now(VK_SHIFT)) table_flags |= TABLE_EXTEND;
    }
    if (!drag) tracking[0] = tracking[1] = 1;
    int32_t c, r;
    cell_at_point(x, y, false, c, r);
    RECT rect = c < 0 || r < 0 ? RECT{0, 0, 0, 0} : cell_rect(c, r);
    if (c == -1 && r == -1 && x < rect.right - 4) {
        send_to_object(language_object, table_syms.select_all);
    } else if (c == -1) {
        send_to_object(language_object, table_syms.select_row, make_fixnum(r));
    } else if (r == -1) {
        if (table_flags & TABLE_SIZEABLE_COLUMNS) start_column_resize(this, x);
        else send_to_object(language_object, table_syms.select_column, make_fixnum(c));
    } else {
        track_selection(x, y);
    }
}

void TableObject::mouse_drag(int16_t x, int16_t y) {
    if (tracking[0] || tracking[1]) track_selection(x, y);
}

void TableObject::mouse_up(int16_t, int16_t) {
    if (!tracking[0] && !tracking[1]) {
        table_flags &= TABLE_RELEASE_KEEPS;
        return;
    }
    if (drawing_cells()) {
        if (table_flags & TABLE_RESIZING) end_column_resize(this);
        table_flags &= TABLE_RELEASE_KEEPS;
        tracking[0] = tracking[1] = 0;
    } else {
        table_flags &= TABLE_RELEASE_KEEPS;
    }
}

void TableObject::track_selection(int16_t x, int16_t y) {
    if (!shown_and_drawing(this)) return;
    TreeWalk walk;
    const RECT& v = view_rect;
    // A resize line follows the pointer wherever it goes.
    if (table_flags & TABLE_RESIZING) {
        follow_resize_line(this, x);
        return;
    }
    if (!(x >= v.left && x < v.right && y >= v.top && y < v.bottom)) {
        if (!select_outside && !(table_flags & TABLE_ADDITIVE)) set_selection(nil);
        return;
    }
    int32_t c;
    if (column_positions == nil) {
        c = (x - v.left) / cell_width + top_column;
    } else {
        int32_t d = x - v.left + column_position(top_column);
        int32_t columns = display_columns();
        int32_t i = top_column;
        while (i < columns && d >= column_position(i)) ++i;
        if (d >= column_position(columns)) return;
        c = i - 1;
    }
    int32_t r = (y - v.top) / cell_height + top_row;
    TablePort port(this);
    bool in = c >= 0 && c < column_count && r >= 0 && r < row_count;
    bool extend_or_add = (table_flags & (TABLE_EXTEND | TABLE_ADDITIVE)) != 0;
    if (!in && !extend_or_add) {
        if (has_matrix()) hilite_range(1);
        else if (!select_outside) set_selection(nil);
    }
    if (!window_alive(this)) return;
    if (in || extend_or_add) {
        if (has_matrix()) select_cell_at(c, r);
        else select_cell(true, c, r);
    }
    if (!window_alive(this)) return;
    if (!(table_flags & TABLE_FIRST_STEP_DONE)) {
        if (table_flags & TABLE_ADDITIVE) hilite_range(3);
        table_flags |= TABLE_FIRST_STEP_DONE;
    }
}

void TableObject::select_cell_at(int32_t column, int32_t row) {
    if (column_count < 1 || row_count < 1) return;
    int32_t c = std::clamp<int32_t>(column, 0, column_count - 1);
    int32_t r = std::clamp<int32_t>(row, 0, row_count - 1);
    int32_t state = cell_state(c, r);
    bool marked = (state & CELL_MARKED) != 0;
    if (table_flags & TABLE_EXTEND) {
        if (has_current_cell()) {
            if (select_row) {
                select_rectangle(true, true, 0, r, column_count - 1, selected_row, false);
                anchor_row = r;
            } else {
                select_rectangle(true, true, c, r, selected_column, selected_row, false);
            }
        } else if (!marked) {
            mark_cell_or_row(this, true, c, r, false);
        }
        return;
    }
    if (table_flags & TABLE_ADDITIVE) {
        select_by_click(c, r, state);
        return;
    }
    if (marked) return;
    if (selected_count != 0 && !(select_row && r == anchor_row)) hilite_range(1);
    if (!window_alive(this)) return;
    mark_cell_or_row(this, true, c, r, false);
}

void TableObject::select_by_click(int32_t column, int32_t row, int32_t state) {
    bool marked = (state & CELL_MARKED) != 0;
    bool direction_set = (table_flags & (TABLE_DRAG_SELECTS | TABLE_DRAG_DESELECTS)) != 0;
    auto select = [&](bool on) { mark_cell_or_row(this, on, column, row, true); };
    if (!direction_set && !(table_flags & TABLE_FIRST_STEP_DONE)) {
        select(!marked);
        return;
    }
    if (!direction_set) table_flags |= marked ? TABLE_DRAG_SELECTS : TABLE_DRAG_DESELECTS;
    select((table_flags & TABLE_DRAG_SELECTS) != 0);
}

void TableObject::key_down(int16_t character) {
    if (row_count == 0) return;
    uint32_t now = seam::tick_ms();
    size_t length = std::strlen(type_ahead);
    if (now - type_ahead_tick < 1001) {
        if (length >= 15) return;
        type_ahead[length] = static_cast<char>(character);
        type_ahead[length + 1] = 0;
    } else {
        type_ahead[0] = static_cast<char>(character);
        type_ahead[1] = 0;
    }
    type_ahead_tick = now;
    // The first row whose first cell orders at or after the prefix; the
    // last row when none does. A string or a symbol is read where it is.
    int32_t found = row_count - 1;
    Value tail = content_row(0);
    for (int32_t i = 0; i < row_count - 1 && is_pair(tail); ++i, tail = cdr(tail)) {
        Value cell = two_dimensional ? (is_pair(car(tail)) ? car(car(tail)) : nil) : car(tail);
        const char* text = is_string(cell) ? string_chars(cell) : is_symbol(cell) ? symbol_name(cell) : value_to_text(cell);
        if (compare_strings_order(type_ahead, text) < 1) {
            found = i;
            break;
        }
    }
    TreeWalk walk;
    set_selection(make_fixnum(found));
    if (!window_alive(this)) return;
    scroll_selection_into_view();
    if (!window_alive(this)) return;
    send_to_object(language_object, table_syms.select, nil);
}

}  // namespace tolvar
