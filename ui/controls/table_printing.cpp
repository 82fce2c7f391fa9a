// Printing a table page by page on the open job: the columns in bands as
// wide as the body rect init-header answers, each band's rows in pages as
// tall as the body less the header and footer print-header asks for, the
// title rows and columns on every page. A row or column holding
// :page-break? starts a page (unless it is the first of its page); a page
// never ends just before one holding :unbreakable?, but keeps its first
// row or column.
//
// The offsets, the visible range and the view rect serve the pages while
// they print: they, the port, its text modes, font and foreground are put
// back however the printing ends, and a throw ends the job
// (PrintingWindow).
#include <algorithm>

#include "core/eval.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "graphics/geometry.h"
#include "ui/controls/control_drawing.h"
#include "ui/controls/table_object.h"
#include "ui/controls/table_support.h"
#include "ui/events/print_hooks.h"
#include "ui/events/print_job.h"
#include "ui/events/window_printing.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

// The offsets, the range and the view rect for the life of a scope.
class SavedGeometry {
public:
    explicit SavedGeometry(TableObject* t)
        : table_(t),
          top_column_(t->top_column),
          last_column_(t->last_column),
          top_row_(t->top_row),
          last_row_(t->last_row),
          view_(t->view_rect) {}
    ~SavedGeometry() {
        table_->top_column = top_column_;
        table_->last_column = last_column_;
        table_->top_row = top_row_;
        table_->last_row = last_row_;
        restore_view();
    }
    SavedGeometry(const SavedGeometry&) = delete;
    SavedGeometry& operator=(const SavedGeometry&) = delete;
    void restore_view() { table_->view_rect = view_; }

private:
    TableObject* table_;
    int16_t top_column_, last_column_;
    int32_t top_row_, last_row_;
    RECT view_;
};

bool holds(Value plist, Value key) {
    Value v;
    return plist_lookup(key, plist, v);
}

// The last column of the band from top_column that fits the width, the
// title columns included.
int32_t band_end(TableObject* t, int32_t width) {
    const int32_t tc = t->title_columns();
    const int32_t first = t->top_column + tc;
    int32_t last;
    if (t->column_positions == nil) {
        last = std::max<int32_t>(t->top_column - 1 + width / t->cell_width, first);
    } else {
        last = first;
        const int32_t titles = t->column_position(tc);
        while (last + 1 < t->column_count &&
               titles + (t->column_position(last + 2) - t->column_position(first)) < width) {
            ++last;
        }
    }
    if (t->column_properties != nil) {
        while (last < t->column_count && first < last &&
               holds(element_at(t->column_properties, last + 1), table_syms.kw_unbreakable_p)) {
            --last;
        }
        for (int32_t i = first + 1; i <= last; ++i) {
            if (holds(element_at(t->column_properties, i), table_syms.kw_page_break_p)) {
                last = i - 1;
                break;
            }
        }
    }
    return std::min<int32_t>(last, t->display_columns() - 1);
}

// The last row of the page from top_row that fits the height.
int32_t page_end(TableObject* t, int32_t height) {
    const int32_t first = t->top_row + t->title_rows();
    int32_t last = std::max<int32_t>(t->top_row - 1 + height / t->cell_height, first);
    if (t->row_properties != nil) {
        auto row_holds = [t](int32_t r, Value key) {
            Value tail = t->row_properties_at(r);
            return is_pair(tail) && holds(car(tail), key);
        };
        while (last < t->row_count && first < last && row_holds(last + 1, table_syms.kw_unbreakable_p)) --last;
        for (int32_t i = first + 1; i <= last; ++i) {
            if (row_holds(i, table_syms.kw_page_break_p)) {
                last = i - 1;
                break;
            }
        }
    }
    return std::min<int32_t>(last, t->row_count - 1);
}

}  // namespace

Value TableObject::print_window(int16_t x, int16_t y, bool) {
    PrintingWindow printing(this, POINT{x, y});
    SavedGeometry geometry(this);
    PrintHooks hooks(this);
    bool failed = false;
    int32_t bottom = 0;
    {
        RECT body = hooks.init_header(print_page_rect());
        if (!window_alive(this)) return nil;
        TextModes modes(current_port.dc);
        ForeColorKept fore(this);
        RGBForeColor(window_fore_color);
        PortFont font(this, window_font);
        const int32_t tc = title_columns(), tr = title_rows();
        top_column = 0;
        while (top_column + tc < column_count && !failed) {
            last_column = clamp_to_short(band_end(this, body.right - body.left));
            for (top_row = 0; top_row + tr < row_count;) {
                PrintBand band;
                if (!hooks.start_page(band)) {
                    failed = true;
                    break;
                }
                if (!window_alive(this)) return nil;
                view_rect = RECT{body.left, body.top + band.header, body.right, body.bottom - band.footer};
                last_row = page_end(this, view_rect.bottom - view_rect.top);
                paint_area(view_rect);
                if (!window_alive(this)) return nil;
                paint_cells(top_column + tc, top_row + tr, last_column, last_row);
                if (!window_alive(this)) return nil;
                draw_grid_lines(top_column + tc, top_row + tr, last_column, last_row);
                // Below the last row printed, before the offsets move on.
                bottom = cell_rect(last_column, last_row).bottom;
                hooks.end_page();
                if (!window_alive(this)) return nil;
                top_row = last_row + 1 - tr;
            }
            top_column = clamp_to_short(last_column + 1 - tc);
        }
        geometry.restore_view();
    }
    if (failed) return nil;
    PortFont font(this, window_font);
    hooks.finish();
    return make_fixnum(bottom);
}

}  // namespace tolvar
