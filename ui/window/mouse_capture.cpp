#include "ui/window/mouse_capture.h"

#include <windows.h>

#include "core/eval.h"
#include "core/registration.h"
#include "ui/events/window_procedure.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

// Windows sends a mouse move to whatever lies under the cursor on every
// release, held or not: only a capture of this thread is given back.
static void give_back_capture() {
    if (GetCapture()) ReleaseCapture();
}

void end_mouse_press() {
    in_mouse_down = drag_in_progress = drag_may_start = false;
    if (capture_window && capture_window->system_window && capture_window->system_window->hwnd) {
        SetCapture(capture_window->system_window->hwnd);
    } else {
        give_back_capture();
    }
    if (dragged_window) dragged_window->release_drag();
}

void WindowObject::capture_mouse() {
    capture_window = this;
    WindowObject* holder = this == blotter_window ? root_window : system_window;
    if (holder && holder->hwnd) SetCapture(holder->hwnd);
}

void WindowObject::release_mouse() {
    capture_window = nullptr;
    give_back_capture();
    if (dragged_window) dragged_window->capture_mouse();
}

void WindowObject::start_drag(int16_t x, int16_t y, bool reposition) {
    drag_in_progress = true;
    drag_may_start = false;
    dragged_window = this;
    capture_mouse();
    send_to_object(language_object, reposition ? wsym.mouse_reposition : wsym.drag, make_fixnum(x), make_fixnum(y));
}

void WindowObject::release_drag() {
    drag_in_progress = false;
    drag_may_start = false;
    if (!dragged_window) return;
    capture_window = nullptr;
    dragged_window = nullptr;
    give_back_capture();
}

static Value p_tracking_drag() { return truth(drag_in_progress); }

void register_mouse_capture_primitives() { register_subr0("tracking-drag?", p_tracking_drag); }

}  // namespace tolvar
