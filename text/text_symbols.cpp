#include "text/text_symbols.h"

#include "core/symbols.h"

namespace tolvar {

TextSymbols tsym;

void intern_text_symbols() {
    struct Entry {
        Value TextSymbols::*field;
        const char* name;
    };
    static const Entry entries[] = {
        {&TextSymbols::select, "select"},
        {&TextSymbols::set_dirty, "set-dirty"},
        {&TextSymbols::save_undo, "save-undo"},
        {&TextSymbols::line_width, "line-width"},
        {&TextSymbols::line_height, "line-height"},
        {&TextSymbols::scroll_window, "scroll-window"},
        {&TextSymbols::close_linked_object, "close-linked-object"},
        {&TextSymbols::set_linked_object_position, "set-linked-object-position"},
        {&TextSymbols::get_linked_object_center, "get-linked-object-center"},
        {&TextSymbols::get_size_x, "get-size-x"},
        {&TextSymbols::get_size_y, "get-size-y"},
        {&TextSymbols::editor_mode, "Editor-Mode"},
        {&TextSymbols::edit_content, "edit-content"},
        {&TextSymbols::editable_p, "editable?"},
        {&TextSymbols::full_line_only_p, "full-line-only?"},
        {&TextSymbols::accept_style_p, "accept-style?"},
        {&TextSymbols::copy_color_p, "copy-color?"},
        {&TextSymbols::fonts, "Fonts"},
        {&TextSymbols::font_alist, "Font-Alist"},
    };
    for (const Entry& e : entries) tsym.*e.field = define_global(e.name, no_value);
}

}  // namespace tolvar
