#include "ui/window/mouse_capture.h"

#include <windows.h>

#include "core/eval.h"
#include "core/registration.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

// Windows sends a mouse move to whatever lies under the cursor on every
// release, held or not: only a capture of this thread is given back.
static void give_back_capture() {
    if (GetCapture()) ReleaseCapture();
}

void end_mouse_press() {
    mouse.pressed = mouse.drag_in_progress = mouse.drag_may_start = false;
    if (mouse.capture_window && mouse.capture_window->system_window && mouse.capture_window->system_window->hwnd) {
        SetCapture(mouse.capture_window->system_window->hwnd);
    } else {
        give_back_capture();
    }
    if (mouse.dragged_window) mouse.dragged_window->release_drag();
}

void WindowObject::capture_mouse() {
    mouse.capture_window = this;
    WindowObject* holder = this == blotter_window ? root_window : system_window;
    if (holder && holder->hwnd) SetCapture(holder->hwnd);
}

void WindowObject::release_mouse() {
    mouse.capture_window = nullptr;
    give_back_capture();
    if (mouse.dragged_window) mouse.dragged_window->capture_mouse();
}

void WindowObject::start_drag(int16_t x, int16_t y, bool reposition) {
    mouse.drag_in_progress = true;
    mouse.drag_may_start = false;
    mouse.dragged_window = this;
    capture_mouse();
    send_to_object(language_object, reposition ? wsym.mouse_reposition : wsym.drag, make_fixnum(x), make_fixnum(y));
}

void WindowObject::release_drag() {
    mouse.drag_in_progress = false;
    mouse.drag_may_start = false;
    if (!mouse.dragged_window) return;
    mouse.capture_window = nullptr;
    mouse.dragged_window = nullptr;
    give_back_capture();
}

static Value p_tracking_drag() { return truth(mouse.drag_in_progress); }

void register_mouse_capture_primitives() { register_subr0("tracking-drag?", p_tracking_drag); }

}  // namespace tolvar
