#include "ui/window/keyboard_focus.h"

#include "core/eval.h"
#include "core/rooted_value.h"
#include "core/send.h"
#include "library/native_links.h"
#include "library/native_objects.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

WindowObject* get_focus_window() { return focus_window; }

// The language object still has this native part: the window was not
// destroyed meanwhile.
static bool still_opened(Value object, const WindowObject* window) {
    return object_opened(object) && object_to_cpp_object(object) == window;
}

void set_focus_window(WindowObject* window) {
    if (window == focus_window) return;
    RootedValue object(window ? window->language_object : nil);
    if (WindowObject* previous = focus_window) {
        focus_window = nullptr;
        send_to_object_protected(previous->language_object, wsym.deactivate_focus);
        // A window that deactivate-focus destroyed is never installed.
        if (window && !still_opened(object, window)) window = nullptr;
    }
    focus_window = window;
    HWND target = window ? window->hwnd : nullptr;
    if (!window || (target && GetFocus() != target)) windows_call([&] { SetFocus(target); });
    if (focus_window) send_to_object_protected(focus_window->language_object, wsym.activate_focus);
}

}  // namespace tolvar
