// Keys: a typed character, backspace and forward delete, each then
// showing the insertion point.
#include "core/eval.h"
#include "text/text_buffer.h"
#include "text/text_caret.h"
#include "text/text_editing.h"
#include "text/text_scrolling.h"
#include "text/text_selection.h"
#include "text/text_symbols.h"
#include "ui/events/scrolling.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

bool inserts_nothing(uint8_t ch) {
    return (ch < 32 || ch == 127) && ch != CH_CR && ch != CH_TAB && ch != CH_ETX;
}

// After a key: the insertion point in view, the caret there, the image
// told the extent may have changed; false when the view went.
bool show_insertion(TextObject& t) {
    if (!window_alive(&t) || !text_has_storage(t)) return false;
    if (t.auto_view) {
        text_scroll_to_insertion(t);
        if (!window_alive(&t)) return false;
    }
    text_place_caret(t);
    notify_adjust_scroll(&t);
    return window_alive(&t);
}

void delete_one(TextObject& t, void (*delete_character)(TextObject&)) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    if (text_has_selection(t)) text_delete_selection(t);
    else delete_character(t);
    if (!show_insertion(t)) return;
    send_to_object(t.language_object, tsym.set_dirty);
}

}  // namespace

void text_key_down(TextObject& t, uint8_t ch) {
    TreeWalk walk;
    if (!text_has_storage(t)) return;
    if (!inserts_nothing(ch)) {
        text_delete_selection(t);
        if (!window_alive(&t)) return;
        text_type_char(t, ch);
    }
    show_insertion(t);
}

void text_backspace(TextObject& t) { delete_one(t, text_delete_backward); }

void text_forward_delete(TextObject& t) { delete_one(t, text_delete_forward); }

}  // namespace tolvar
