#include "text/text_scrolling.h"

#include <algorithm>

#include "text/line_geometry.h"
#include "text/line_layout.h"
#include "text/line_table.h"
#include "text/text_caret.h"
#include "text/text_selection.h"
#include "ui/window/invalidation.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

// The x of an offset's column, from the text's left edge.
int32_t text_x_of_offset(TextObject& t, int32_t offset) {
    TextPlace p = text_place_of_offset(t, offset);
    return text_line_char_positions(t, p.line)[p.column];
}

// The band of the line that the view's bottom edge cuts, within the view;
// empty when the edge falls between lines.
RECT cut_line_rect(TextObject& t) {
    RECT none{0, 0, 0, 0};
    if (t.view_rect.bottom <= t.view_rect.top) return none;
    int32_t line = text_point_to_line_column(t, t.view_rect.left, t.view_rect.bottom - 1).line;
    int32_t top = text_line_y(t, line, LINE_TOP), bottom = text_line_y(t, line, LINE_BOTTOM);
    if (bottom <= t.view_rect.bottom || top >= t.view_rect.bottom) return none;
    return RECT{t.view_rect.left, std::max<LONG>(top, t.view_rect.top), t.view_rect.right, t.view_rect.bottom};
}

// The selection's area while it shows: the part of its one line, or the
// whole width from the first line's top to the last line's bottom.
void invalidate_selection(TextObject& t) {
    if (!window_is_user_visible(&t) || !text_has_selection(t)) return;
    RECT r;
    if (t.sel_start.line == t.sel_end.line) {
        POINT a = text_line_column_to_point(t, t.sel_start.line, t.sel_start.column, LINE_TOP);
        POINT b = text_line_column_to_point(t, t.sel_end.line, t.sel_end.column, LINE_BOTTOM);
        r = RECT{a.x, a.y, b.x, b.y};
    } else {
        r = RECT{t.view_rect.left, text_line_y(t, t.sel_start.line, LINE_TOP), t.view_rect.right,
                 text_line_y(t, t.sel_end.line, LINE_BOTTOM)};
    }
    IntersectRect(&r, &r, &t.view_rect);
    if (!IsRectEmpty(&r)) InvalRect(&t, r, true);
}

// The view's drawing flag off for the length of a scope.
class DrawingOff {
public:
    explicit DrawingOff(TextObject& t) : t_(t), kept_(t.drawing) { t.drawing = 0; }
    ~DrawingOff() { t_.drawing = kept_; }
    DrawingOff(const DrawingOff&) = delete;
    DrawingOff& operator=(const DrawingOff&) = delete;

private:
    TextObject& t_;
    uint8_t kept_;
};

}  // namespace

void text_scroll_to_insertion(TextObject& t) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    int32_t line = t.insertion.line;
    int32_t top = text_lines_height(t, 1, line);
    int32_t bottom = top + t.lines[line].height;
    int32_t height = text_view_height(t);
    int32_t v = t.scroll_v;
    if (bottom >= v + height) v = bottom - height;
    else if (top < v) v = top;
    v = std::clamp(v, 0, std::max(t.text_height, 0));

    int32_t width = t.view_rect.right - t.view_rect.left;
    int32_t h = t.scroll_h;
    for (int32_t x : {text_x_of_offset(t, text_selection_end(t)), text_x_of_offset(t, text_selection_start(t))}) {
        if (x < h) h = x;
        if (x > h + width) h = x - width + 2;
    }
    h = std::max(h, 0);
    if (h == t.scroll_h && v == t.scroll_v) return;
    WindowFocus focus(&t);
    t.scroll(h - t.scroll_h, v - t.scroll_v, false);
}

void text_scroll(TextObject& t, int32_t dh, int32_t dv, bool copy) {
    TreeWalk walk;
    if (!text_has_zone(t) || !text_has_storage(t)) {
        if (t.full_line_only && text_has_storage(t)) {
            RECT cut = cut_line_rect(t);
            if (!IsRectEmpty(&cut)) InvalRect(&t, cut, true);
        }
        t.WindowObject::scroll(dh, dv, copy);
        return;
    }
    int32_t h = text_view_height(t);
    if (h <= 0) return;
    int32_t step;
    if (dv < 1) {
        step = ((dv - h + 1) / h) * h;
        if (t.scroll_v + step < 0) step = -t.scroll_v;
    } else {
        step = ((dv + h - 1) / h) * h;
        if (t.scroll_v + step > text_lines_height(t, 1, t.line_count)) step -= h;
    }
    if (step == 0) return;
    DrawingOff off(t);
    t.WindowObject::scroll(0, step, copy);
}

void text_set_full_line_only(TextObject& t, bool flag) {
    t.full_line_only = flag;
    if (!text_has_storage(t) || !t.invalidate) return;
    RECT cut = cut_line_rect(t);
    if (!IsRectEmpty(&cut)) InvalRect(&t, cut, true);
}

void text_activate_focus(TextObject& t) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    if (!t.focused) invalidate_selection(t);
    t.focused = 1;
    text_create_caret(t);
}

void text_deactivate_focus(TextObject& t) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    if (t.focused) invalidate_selection(t);
    t.focused = 0;
    text_destroy_caret(t);
}

}  // namespace tolvar
