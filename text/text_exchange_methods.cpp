// The methods that hand styled text, style resources and pictures between
// a text and the image. Every handle argument is a pointer value holding
// a live handle (error 2 otherwise; the style of a styled text may hold
// 0).
#include "core/errors.h"
#include "core/handles.h"
#include "library/classes.h"
#include "text/rewrapping.h"
#include "text/line_geometry.h"
#include "text/style_resource.h"
#include "text/text_buffer.h"
#include "text/text_clipboard.h"
#include "text/text_drawing.h"
#include "text/text_editing.h"
#include "text/text_methods.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

Handle handle_argument(Value v, bool zero_allowed) {
    if (tag_of(v) != T_POINTER) raise_error(ERR_TYPE, v);
    Handle h = cell_data_word(v);
    if (h == 0 && zero_allowed) return 0;
    if (!handle_is_live(h)) raise_error(ERR_TYPE, v);
    return h;
}

// The two pointer values of a styled text (text-handle style-handle).
void styled_text_parts(Value styled, Value& text, Value& style) {
    if (!is_pair(styled) || !is_pair(cdr(styled))) raise_error(ERR_TYPE, styled);
    text = car(styled);
    style = car(cdr(styled));
    if (tag_of(text) != T_POINTER || tag_of(style) != T_POINTER) raise_error(ERR_TYPE, styled);
}

Value m_insert_picture(Value picture) {
    TextObject& t = self_text();
    text_insert_picture(t, handle_argument(picture, false));
    return no_value;
}

Value m_get_styled_text(Value start, Value end) {
    TextObject& t = self_text();
    return text_get_styled_text(t, value_to_long(start), value_to_long(end));
}

Value m_insert_styled_text(Value styled) {
    TextObject& t = self_text();
    Value text, style;
    styled_text_parts(styled, text, style);
    text_insert_styled_text(t, handle_argument(text, false), handle_argument(style, true));
    return no_value;
}

Value m_dispose_styled_text(Value styled) {
    Value text, style;
    styled_text_parts(styled, text, style);
    dispose_value_handle(text);
    dispose_value_handle(style);
    return no_value;
}

Value m_get_style_res() {
    TextObject& t = self_text();
    return make_pointer_value(reinterpret_cast<void*>(text_write_style_res(t, 0, t.length, true)), PK_HANDLE);
}

// The whole text styled by the resource and laid out again.
Value m_set_style_res(Value resource) {
    TextObject& t = self_text();
    Handle h = handle_argument(resource, false);
    TreeWalk walk;
    text_end_edit_run(t);
    if (!window_alive(&t) || !text_has_storage(t)) return no_value;
    set_style_res(t, h, 0, t.length);
    text_forget_caches(t);
    text_rewrap(t, 0);
    text_invalidate_view(t);
    return no_value;
}

}  // namespace

void register_text_exchange_methods(Value c) {
    register_method1(c, "insert-picture", m_insert_picture);
    register_method2(c, "get-styled-text", m_get_styled_text);
    register_method1(c, "insert-styled-text", m_insert_styled_text);
    register_method1(c, "dispose-styled-text", m_dispose_styled_text);
    register_method0(c, "get-style-res", m_get_style_res);
    register_method1(c, "set-style-res", m_set_style_res);
}

}  // namespace tolvar
