#include "text/text_mouse.h"

#include <windows.h>

#include <algorithm>

#include "core/eval.h"
#include "core/registration.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/style_tables.h"
#include "text/text_buffer.h"
#include "text/text_caret.h"
#include "text/text_drawing.h"
#include "text/text_selection.h"
#include "text/text_symbols.h"
#include "ui/events/event_pump.h"
#include "ui/window/activation.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/mouse_state.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

bool alive(TextObject& t) { return window_alive(&t) && text_has_storage(t); }

bool shift_down() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// An answer of line-width or line-height taken as 16 bits; anything but
// an integer is 0.
int32_t amount_answer(Value v) { return is_fixnum(v) ? static_cast<int16_t>(v & 0xFFFF) : 0; }

// How far a drag outside the view scrolls along one axis: minus the
// object's answer before the view, the answer past it, else nothing.
int32_t scroll_toward(TextObject& t, Value selector, int32_t at, int32_t low, int32_t high) {
    if (at >= low && at < high) return 0;
    int32_t amount = amount_answer(send_to_object(t.language_object, selector));
    return at < low ? -amount : amount;
}

// A drag outside the view scrolls it by a line (scroll-window); when the
// view moved, a synthetic mouse move comes back, so that the selection
// keeps growing while the mouse rests outside.
void auto_scroll(TextObject& t, int16_t h, int16_t v) {
    int32_t dh = scroll_toward(t, tsym.line_width, h, t.view_rect.left, t.view_rect.right);
    if (!alive(t)) return;
    int32_t dv = scroll_toward(t, tsym.line_height, v, t.view_rect.top, t.view_rect.bottom);
    if (!alive(t) || (dh == 0 && dv == 0)) return;
    int32_t old_h = t.scroll_h, old_v = t.scroll_v;
    send_to_object(t.language_object, tsym.scroll_window, make_fixnum(dh), make_fixnum(dv), t_object);
    if (!alive(t) || (t.scroll_h == old_h && t.scroll_v == old_v)) return;
    if (t.system_window && t.system_window->hwnd) flush_mouse_messages(t.system_window->hwnd);
}

}  // namespace

void text_mouse_down(TextObject& t, int16_t h, int16_t v) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    if (window_handles_keys(&t)) {
        set_focus_window(&t);
        if (!alive(t)) return;
    }
    text_destroy_caret(t);
    if (is_double_click(&t)) {
        text_select_word(t);
        return;
    }
    text_set_typing_style(t, -1);
    text_end_edit_run(t);
    if (!alive(t)) return;
    TextPlace p = text_point_to_line_column(t, h, v);
    if (!shift_down()) {
        // An empty selection at the press anchors the drag.
        text_remove_highlight(t);
        t.insertion = p;
        t.sel_start = t.sel_end = p;
    } else {
        if (t.sel_start.offset < 0) t.sel_start = t.sel_end = text_place_of_offset(t, t.insertion.offset);
        if (t.sel_start.offset <= p.offset) text_set_selection(t, t.sel_start.offset, p.offset);
        else text_set_selection(t, p.offset, t.sel_end.offset);
        if (!alive(t)) return;
        t.insertion = p;
        if (t.sel_start.offset < 0) t.sel_start = t.sel_end = p;
    }
    t.tracking = 1;
}

void text_mouse_drag(TextObject& t, int16_t h, int16_t v) {
    TreeWalk walk;
    if (!t.tracking || !text_has_storage(t)) return;
    // A key typed since the press opened a run at the insertion point.
    if (t.edit_kind != EDIT_NONE) {
        text_end_edit_run(t);
        if (!alive(t)) return;
    }
    TextPlace p = text_point_to_line_column(t, h, v);
    TextPlace previous = text_place_of_offset(t, t.insertion.offset);
    if (t.sel_start.offset < 0) t.sel_start = t.sel_end = previous;
    if (p.offset != previous.offset) {
        if (t.focused && window_is_user_visible(&t)) {
            if (p.offset < previous.offset) text_invert_shown(t, p, previous, true);
            else text_invert_shown(t, previous, p, true);
        }
        if (previous.offset == t.sel_end.offset) {
            if (p.offset >= t.sel_start.offset) {
                t.sel_end = p;
            } else {
                t.sel_end = t.sel_start;
                t.sel_start = p;
            }
        } else if (p.offset <= t.sel_end.offset) {
            t.sel_start = p;
        } else {
            t.sel_start = t.sel_end;
            t.sel_end = p;
        }
        t.insertion = p;
    }
    if (t.auto_view) auto_scroll(t, h, v);
}

void text_mouse_up(TextObject& t, int16_t h, int16_t v) {
    TreeWalk walk;
    if (!t.tracking || !text_has_storage(t)) return;
    t.mouse_drag(h, v);
    if (!alive(t)) return;
    if (t.sel_start.offset >= 0 && t.sel_start.offset == t.sel_end.offset) {
        t.sel_start.offset = -1;
        t.sel_end.offset = -1;
    }
    t.tracking = 0;
    text_create_caret(t);
    send_to_object(t.language_object, tsym.select, nil);
}

}  // namespace tolvar
