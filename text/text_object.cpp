// The TextObject's life and its window operations.
#include "text/text_object.h"

#include "core/collector.h"
#include "core/errors.h"
#include "library/native_links.h"
#include "library/native_properties.h"
#include "text/line_geometry.h"
#include "text/line_layout.h"
#include "text/linked_objects.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/text_buffer.h"
#include "text/text_caret.h"
#include "text/text_clipboard.h"
#include "text/text_drawing.h"
#include "text/text_editing.h"
#include "text/text_mouse.h"
#include "text/text_printing.h"
#include "text/text_scrolling.h"
#include "text/text_selection.h"
#include "text/text_symbols.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/window_tree.h"

namespace tolvar {

void TextObject::mark() {
    WindowObject::mark();
    gc_mark(closed_links);
    for (int32_t k = 0; k < picture_count; ++k) {
        if (pictures[k].flags & PICTURE_LINKED) gc_mark(pictures[k].object);
    }
}

void TextObject::release() {
    text_free_storage(*this);
    WindowObject::release();
}

void TextObject::open() {
    WindowObject::open();
    full_line_only = is_true_value(cpp_object_property(this, tsym.full_line_only_p));
    wrap_width = view_rect.right - view_rect.left;
    auto_view = 1;
    invalidate = 1;
    caret_created = caret_shown = focused = tracking = 0;
    text_allocate_storage(*this);
    runs[0] = StyleRun{0, 0, 0, window_fore_color};
    runs[1] = StyleRun{0, -1, -1, window_fore_color};
    run_count = 1;
    typing_color = window_fore_color;
    lines[0] = LineRecord{0, 0, 0, 0, BREAK_HARD};
    lines[1] = LineRecord{0, 0, 0, 0, BREAK_HARD};
    line_count = 1;
    sel_start = sel_end = TextPlace{0, 0, -1};
    typing_style = -1;
    insertion = TextPlace{0, 0, 0};
    insertion_run = 0;
    gap_size = gap_at_run_start = 0;
    text_height = 0;
    scroll_v = 0;
    scroll_h = 0;
    edit_kind = EDIT_NONE;
    undo_suppressed = 0;
    text_rewrap(*this, 0);
}

void TextObject::destroy() {
    TreeWalk walk;
    if (window_alive(this) && text_has_storage(*this)) {
        if (focus_window == this) set_focus_window(nullptr);
        if (!window_alive(this)) return;
        text_destroy_caret(*this);
        text_drop_edit_run(*this);
        text_dispose_pictures(*this);
        text_tell_closed_links(*this);
        if (!window_alive(this)) return;
        text_free_storage(*this);
    }
    WindowObject::destroy();
}

Value TextObject::print_window(int16_t x, int16_t y, bool) { return text_print(*this, x, y); }

void TextObject::scroll(int32_t dx, int32_t dy, bool copy) { text_scroll(*this, dx, dy, copy); }

void TextObject::start_scroll() { text_hide_caret(*this); }

void TextObject::end_scroll() {
    if (!text_has_storage(*this)) return;
    text_clamp_scroll(*this);
    text_place_caret(*this);
}

void TextObject::activate_focus() { text_activate_focus(*this); }

void TextObject::deactivate_focus() { text_deactivate_focus(*this); }

void TextObject::begin_repaint() {
    text_hide_caret(*this);
    WindowObject::begin_repaint();
}

void TextObject::end_repaint() {
    WindowObject::end_repaint();
    text_show_caret(*this);
}

void TextObject::paint() { text_paint(*this); }

void TextObject::mouse_down(int16_t h, int16_t v) { text_mouse_down(*this, h, v); }

void TextObject::mouse_up(int16_t h, int16_t v) { text_mouse_up(*this, h, v); }

void TextObject::mouse_drag(int16_t h, int16_t v) { text_mouse_drag(*this, h, v); }

void TextObject::key_down(int16_t code) { text_key_down(*this, static_cast<uint8_t>(code & 0xFF)); }

void TextObject::cut() { text_cut(*this); }

void TextObject::copy() { text_copy(*this); }

void TextObject::paste() { text_paste(*this); }

void TextObject::clear() { text_clear(*this); }

void TextObject::select_all() { text_select_all(*this); }

void TextObject::set_click_zone(Value zone) {
    WindowObject::set_click_zone(zone);
    if (!text_has_storage(*this)) return;
    text_forget_caches(*this);
    text_rewrap(*this, 0);
}

Value TextObject::get_content() { return text_has_storage(*this) ? text_get_content(*this) : nil; }

Value TextObject::get_selection() { return text_has_storage(*this) ? text_get_selection(*this) : nil; }

TextObject* text_object_of(Value language_object) {
    ObjectCore* object = object_to_cpp_object(language_object);
    if (!object->is_text()) raise_error(ERR_TYPE, language_object);
    auto* text = static_cast<TextObject*>(object);
    if (!text_has_storage(*text)) raise_error(ERR_TYPE, language_object);
    return text;
}

Value text_factory() { return make_native_object<TextObject>(); }

}  // namespace tolvar
