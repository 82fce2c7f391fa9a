// Windows as ports: how a window of the tree becomes the current port. A
// view always draws on its system window's DC, at its own client position
// shifted by the origin offsets of itself and its ancestors; the root and
// the blotter draw on a window DC of the MDI client. A window without a
// native window gives a port without DC, never the screen.
#pragma once

#include "core/value.h"
#include "graphics/current_port.h"

namespace tolvar {

class OffscreenWorld;
class WindowObject;

// Makes the view the current port, its previous record copied into saved.
// Relative to a window (null for none), the port borrows the DC of the
// port it leaves, with the origin mapped into that window. A DC borrowed
// is handed over as asked (current_port.h).
void focus_port(WindowObject* view, PortRecord& saved, WindowObject* relative, HandOver how = HandOver::exact);

// Makes an offscreen the view draws into the current port: at origin
// (0, 0), or at the view's place in the offscreen's owner.
void focus_window_offscreen(OffscreenWorld* offscreen, PortRecord& saved, WindowObject* view);

// A focus for the life of a scope: restored on every exit, each hand-over
// of a DC made as asked.
class WindowFocus {
public:
    WindowFocus(WindowObject* view, WindowObject* relative = nullptr, HandOver focus = HandOver::exact,
                HandOver restore = HandOver::exact);
    ~WindowFocus();
    WindowFocus(const WindowFocus&) = delete;
    WindowFocus& operator=(const WindowFocus&) = delete;

private:
    WindowObject* view_;
    PortRecord saved_;
    HandOver restore_;
};

// A focus on an offscreen the view draws into, for the life of a scope.
class OffscreenFocus {
public:
    OffscreenFocus(OffscreenWorld* offscreen, WindowObject* view);
    ~OffscreenFocus();
    OffscreenFocus(const OffscreenFocus&) = delete;
    OffscreenFocus& operator=(const OffscreenFocus&) = delete;

private:
    OffscreenWorld* offscreen_;
    PortRecord saved_;
};

// Applies the function with the port on the view, clipped to the view
// less its visible covering children, or in its drawing offscreen when
// use_offscreen and it has one; error 2 with the view's language object
// when it must draw on the screen and is not visible. The port is put
// back however the function ends.
Value run_with_drawing(WindowObject* view, Value function, bool use_offscreen);
// The same on the system window's DC, clipped to the system window, so
// that the view may draw over its siblings; error 2 when the system
// window is not visible.
Value run_with_system_drawing(WindowObject* view, Value function);

void register_window_port_methods(Value window_class);

}  // namespace tolvar
