#include "ui/events/message_symbols.h"

#include "core/symbols.h"

namespace tolvar {

MessageSymbols msym;

void intern_message_symbols() {
    auto s = [](const char* name) { return define_global(name, no_value); };
    msym.grow_rect_limits = s("grow-rect-limits");
    msym.key_down = s("key-down");
    msym.select = s("select");
    msym.line_width = s("line-width");
    msym.page_width = s("page-width");
    msym.line_height = s("line-height");
    msym.page_height = s("page-height");
    msym.scroll = s("scroll");
    msym.end_scroll = s("end-scroll");
    msym.scroll_window = s("scroll-window");
    msym.out_of_modal = s("out-of-modal");
    msym.mouse_down_system = s("mouse-down-system");
    msym.right_mouse_down = s("right-mouse-down");
    msym.mouse_up_system = s("mouse-up-system");
    msym.system_key_down = s("system-key-down");
}

}  // namespace tolvar
