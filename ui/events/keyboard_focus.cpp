#include "ui/events/keyboard_focus.h"

#include "core/eval.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

WindowObject* get_focus_window() { return focus_window; }

void set_focus_window(WindowObject* window) {
    if (window == focus_window) return;
    if (WindowObject* previous = focus_window) {
        focus_window = nullptr;
        send_to_object_protected(previous->language_object, wsym.deactivate_focus);
    }
    focus_window = window;
    if (!window) SetFocus(nullptr);
    else if (window->hwnd && GetFocus() != window->hwnd) SetFocus(window->hwnd);
    if (focus_window) send_to_object_protected(focus_window->language_object, wsym.activate_focus);
}

}  // namespace tolvar
