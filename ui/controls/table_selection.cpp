// The table's selection: the current cell of a single selection, or the
// matrix of states (selected, pending) of a multiple one, the marks that
// show it (show-cell-selection, inverting by default), and the selection
// the image reads and sets.
//
// The sends of show-cell-selection run image code, which may destroy the
// table or replace its matrix: every walk that sends keeps what it walks
// on the lisp stack and stops at the first send after which the table is
// gone or its matrix another. Searches of the matrix stop once they have
// seen selected_count marks.
#include <algorithm>

#include "core/eval.h"
#include "core/list_builder.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "graphics/geometry.h"
#include "ui/controls/table_object.h"
#include "ui/controls/table_support.h"
#include "ui/window/invalidation.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

int32_t state_of(Value entry) { return is_pair(entry) && is_fixnum(car(entry)) ? fixnum_payload(car(entry)) : 0; }

void set_state_of(Value entry, int32_t state) {
    if (is_pair(entry)) set_car_raw(entry, make_fixnum(state));
}

// The walk of the matrix entries row by row from (from_column, from_row):
// f(column, row, entry) answers false to stop. The rows walked are kept on
// the lisp stack; the walk ends when the table or its matrix changed.
template <typename F>
void walk_matrix(TableObject* t, int16_t from_column, int32_t from_row, F f) {
    RootedValue matrix(t->selection_matrix);
    RootedValue tail(t->matrix_row(from_row));
    RootedValue cells(nil);
    auto unchanged = [&] { return window_alive(t) && t->selection_matrix == matrix; };
    for (int32_t r = from_row; r < t->row_count && is_pair(tail); tail = cdr(tail), ++r) {
        if (!t->two_dimensional) {
            if (!f(int16_t(0), r, car(tail)) || !unchanged()) return;
            continue;
        }
        int16_t c = r == from_row ? from_column : 0;
        for (cells = pair_at(car(tail), c); c < t->column_count && is_pair(cells); cells = cdr(cells), ++c) {
            if (!f(c, r, car(cells)) || !unchanged()) return;
        }
    }
}

// The port clipped to V for the life of a scope, when asked.
class ClipToView {
public:
    ClipToView(TableObject* t, bool on) : saved_(current_port.dc) {
        if (on) ClipRect(t->view_rect);
    }

private:
    SavedClip saved_;
};

}  // namespace

TablePort::TablePort(TableObject* t) : focus_(t), font_(t, t->window_font) {}

int32_t TableObject::cell_state(int32_t column, int32_t row) {
    if (column < 0 || column > INT16_MAX) return 0;
    Value holder = cell_holder(static_cast<int16_t>(column), row, true);
    return is_pair(holder) ? state_of(car(holder)) : 0;
}

void TableObject::set_cell_state(int32_t column, int32_t row, int32_t state) {
    if (column < 0 || column > INT16_MAX) return;
    Value holder = cell_holder(static_cast<int16_t>(column), row, true);
    if (is_pair(holder)) set_state_of(car(holder), state);
}

void TableObject::show_cell_selection(int32_t column, int32_t row) {
    RECT r = cell_rect(column, row);
    if (horizontal_lines) r.bottom -= 1;
    if (vertical_lines) r.right -= 1;
    r = intersect_rect(r, view_rect);
    if (EmptyRect(r)) return;
    if (current_port.port_object == this) {
        InvertRect(r);
    } else {
        WindowFocus focus(this);
        InvertRect(r);
    }
}

void TableObject::hilite_cell(int32_t column, int32_t row, bool now, bool on) {
    if (column < 0 || row < 0 || !drawing_cells() || !window_is_user_visible(this)) return;
    if (column < top_column || column > last_column || row < top_row || row > last_row) return;
    // A row selection of a matrix marks each of its cells, each showing
    // its own mark; the current cell of a single selection shows its row.
    int32_t first = column, last = column;
    if (select_row && !has_matrix()) {
        first = top_column;
        last = last_column;
    }
    TreeWalk walk;
    for (int32_t k = first; k <= last; ++k) {
        if (now || !offscreen_owner) {
            send_to_object(language_object, table_syms.show_cell_selection, make_fixnum(k), make_fixnum(row), truth(on));
            if (!window_alive(this)) return;
        } else {
            RECT r = cell_rect(k, row);
            if (horizontal_lines) r.bottom -= 1;
            if (vertical_lines) r.right -= 1;
            r = intersect_rect(r, view_rect);
            if (!EmptyRect(r)) InvalRect(this, r, true);
        }
    }
}

void TableObject::select_cell(bool on, int32_t column, int32_t row) {
    if (column < 0 || column >= column_count || row < 0 || row >= row_count) return;
    TreeWalk walk;
    ClipToView clip(this, drawing_cells());
    if (has_matrix()) {
        int32_t state = cell_state(column, row);
        if (on) {
            if (state & CELL_SELECTED) return;
            selected_column = static_cast<int16_t>(column);
            selected_row = row;
            set_cell_state(column, row, (state & ~CELL_PENDING) | CELL_SELECTED);
            // A pending cell shows its mark already.
            if (!(state & CELL_PENDING)) {
                ++selected_count;
                hilite_cell(column, row, false, true);
            }
        } else {
            if (!(state & CELL_MARKED)) return;
            selected_column = -1;
            selected_row = -1;
            set_cell_state(column, row, state & ~CELL_MARKED);
            --selected_count;
            hilite_cell(column, row, false, false);
        }
        return;
    }
    if (on) {
        if (column == selected_column && row == selected_row) return;
        hilite_cell(selected_column, selected_row, false, false);
        if (!window_alive(this)) return;
        selected_column = static_cast<int16_t>(column);
        selected_row = row;
        hilite_cell(column, row, false, true);
    } else {
        hilite_cell(selected_column, selected_row, false, false);
        if (!window_alive(this)) return;
        selected_column = -1;
        selected_row = -1;
    }
}

void TableObject::select_rectangle(bool on, bool clear_outside, int32_t c0, int32_t r0, int32_t c1, int32_t r1,
                                   bool commit) {
    if (!has_matrix()) return;
    TreeWalk walk;
    ClipToView clip(this, window_is_user_visible(this) && drawing_cells());
    const int32_t left = std::min(c0, c1), right = std::max(c0, c1);
    const int32_t top = std::max(std::min(r0, r1), 0), bottom = std::max(r0, r1);
    // Rows outside the rectangle matter only while marks are left to clear.
    int32_t marks_left = selected_count;
    int32_t start = clear_outside && marks_left > 0 ? 0 : top;
    walk_matrix(this, 0, start, [&](int16_t c, int32_t r, Value entry) {
        int32_t state = state_of(entry);
        bool marked = (state & CELL_MARKED) != 0;
        if (marked) --marks_left;
        bool inside = c >= left && c <= right && r >= top && r <= bottom;
        if (!inside) {
            if (clear_outside && (state & CELL_PENDING)) {
                set_state_of(entry, state & ~CELL_MARKED);
                --selected_count;
                hilite_cell(c, r, false, false);
            }
        } else if (!on) {
            if (marked) {
                set_state_of(entry, state & ~CELL_MARKED);
                --selected_count;
                hilite_cell(c, r, false, false);
            }
        } else if (!(state & CELL_SELECTED)) {
            set_state_of(entry, commit ? (state & ~CELL_PENDING) | CELL_SELECTED : (state & ~CELL_SELECTED) | CELL_PENDING);
            if (!marked) {
                ++selected_count;
                hilite_cell(c, r, false, true);
            }
        }
        return r <= bottom || (clear_outside && marks_left > 0);
    });
}

void TableObject::hilite_range(int mode) {
    if (!has_matrix()) return;
    TreeWalk walk;
    ClipToView clip(this, window_is_user_visible(this));
    if (mode == 1) anchor_row = -1;
    int32_t marks_left = selected_count;
    if (marks_left <= 0) return;
    walk_matrix(this, 0, 0, [&](int16_t c, int32_t r, Value entry) {
        int32_t state = state_of(entry);
        if (!(state & CELL_MARKED)) return true;
        --marks_left;
        if (mode == 1) {
            set_state_of(entry, state & ~CELL_MARKED);
            --selected_count;
            hilite_cell(c, r, false, false);
        } else if (mode == 3 && (state & CELL_PENDING)) {
            set_state_of(entry, (state & ~CELL_PENDING) | CELL_SELECTED);
        }
        return marks_left > 0;
    });
}

bool TableObject::selected_cells(bool find, TableCell& position) {
    if (!find) {
        if (has_matrix()) return cell_marked(position.column, position.row);
        return position.column == selected_column && position.row == selected_row;
    }
    if (has_matrix()) {
        if (selected_count <= 0 || position.row < 0 || position.column < 0) return false;
        if (!two_dimensional && position.column != 0) return false;
        bool found = false;
        int16_t from = std::min<int16_t>(position.column, column_count);
        walk_matrix(this, from, position.row, [&](int16_t c, int32_t r, Value entry) {
            if (!(state_of(entry) & CELL_MARKED)) return true;
            position = TableCell{c, r};
            found = true;
            return false;
        });
        return found;
    }
    if (!has_current_cell()) return false;
    if (position.column < 0 || position.column >= display_columns() || position.row < 0 || position.row >= row_count) {
        return false;
    }
    if (selected_row < position.row || (selected_row == position.row && selected_column < position.column)) return false;
    position = TableCell{selected_column, selected_row};
    return true;
}

Value TableObject::get_selection() {
    ListBuilder answer;
    RootedValue kept(nil);
    TableCell position{0, 0};
    int32_t seen = 0;
    while ((!has_matrix() || seen < selected_count) && selected_cells(true, position)) {
        ++seen;
        answer.add(two_dimensional ? make_point_value(position.column, position.row) : make_fixnum(position.row));
        kept = answer.list();
        if (!has_matrix() || position.row == INT32_MAX) break;
        ++position.row;
    }
    return answer.list();
}

void TableObject::set_selection(Value selection) {
    TreeWalk walk;
    RootedValue kept(selection);
    TablePort port(this);
    TableCell position{0, 0};
    while (selected_cells(true, position)) {
        select_cell(false, position.column, position.row);
        if (!window_alive(this)) return;
        if (!has_matrix()) break;
    }
    if (is_fixnum(selection)) {
        select_cell(true, 0, fixnum_payload(selection));
        return;
    }
    for (Value l = selection; is_pair(l) && window_alive(this); l = cdr(l)) {
        Value e = car(l);
        if (is_fixnum(e)) {
            select_cell(true, 0, fixnum_payload(e));
        } else if (is_pair(e)) {
            POINT p = point_from_value(e);
            select_cell(true, p.x, p.y);
        }
    }
}

void TableObject::select_all() {
    if (!has_matrix()) return;
    TreeWalk walk;
    TablePort port(this);
    for (int32_t r = 0; r < row_count; ++r) {
        for (int32_t c = 0; c < column_count; ++c) {
            select_cell(true, c, r);
            if (!window_alive(this)) return;
        }
    }
}

}  // namespace tolvar
