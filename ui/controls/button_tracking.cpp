// The button's tracking loop: while the mouse button is held after a press
// on it, the button looks pressed whenever the mouse is over it (its inner
// area moved one pixel right and down, its bevel rings painted over in the
// face colour) and released otherwise. A release over it sends select.
//
// The loop does not run the message pump: it polls the mouse, waiting for
// input a few milliseconds between polls. Besides the release it ends,
// unpressed and with no select, when the capture that the press gave the
// system window is taken away (the release would go elsewhere), and when a
// message that a poll let in destroyed the button.
#include <windows.h>

#include "core/eval.h"
#include "graphics/cursors.h"
#include "ui/controls/button_object.h"
#include "ui/controls/control_drawing.h"
#include "ui/events/event_pump.h"
#include "ui/events/scrolling.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

constexpr DWORD POLL_WAIT_MS = 5;

// The window's background colour set for a scope and put back: the area a
// move of the pixels uncovers is filled with it.
class BackgroundKept {
public:
    BackgroundKept(WindowObject* w, const RGBColor& c) : window_(w), kept_(w->color) { w->color = c; }
    ~BackgroundKept() { window_->color = kept_; }
    BackgroundKept(const BackgroundKept&) = delete;
    BackgroundKept& operator=(const BackgroundKept&) = delete;

private:
    WindowObject* window_;
    RGBColor kept_;
};

// Two strokes through three points.
void corner(ButtonObject* b, int32_t h0, int32_t v0, int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
    b->MoveTo(static_cast<int16_t>(h0), static_cast<int16_t>(v0));
    b->LineTo(static_cast<int16_t>(h1), static_cast<int16_t>(v1));
    b->LineTo(static_cast<int16_t>(h2), static_cast<int16_t>(v2));
}

struct Looks {
    ButtonObject* button;
    int32_t d;   // 2 for a default button, else 1
    RECT inner;  // what moves

    void pressed() const {
        ButtonObject* b = button;
        scroll_window_bits(b, 1, 1, inner, false);
        b->RGBForeColor(system_colour(COLOR_BTNFACE));
        const int32_t L = b->view_rect.left, T = b->view_rect.top, R = b->view_rect.right, B = b->view_rect.bottom;
        corner(b, R - 1 - d, T + d, L + d, T + d, L + d, B - 1 - d);
        corner(b, R - 2 - d, T + 1 + d, L + 1 + d, T + 1 + d, L + 1 + d, B - 2 - d);
        corner(b, R - 1 - d, T + d, R - 1 - d, B - 1 - d, L + d, B - 1 - d);
        corner(b, R - 2 - d, T + 1 + d, R - 2 - d, B - 2 - d, L + 1 + d, B - 2 - d);
    }
    void released() const {
        scroll_window_bits(button, -1, -1, inner, false);
        button->draw_push_button(false, false, true, button->is_default);
    }
};

}  // namespace

void ButtonObject::mouse_down(int16_t x, int16_t y) {
    if (!enabled) return;
    // The storage of a button destroyed meanwhile stays readable.
    TreeWalk walk;
    HWND captured = GetCapture();
    const bool had_capture = captured && system_window && captured == system_window->hwnd;
    bool pressed = false;
    {
        WindowFocus focus(this);
        BackgroundKept background(this, system_colour(COLOR_BTNFACE));
        ForeColorKept kept(this);
        const int32_t d = is_default ? 2 : 1;
        const RECT& v = view_rect;
        const Looks looks{this, d, RECT{v.left + 2 + d, v.top + 2 + d, v.right - d, v.bottom - d}};
        POINT p{x, y};
        bool gone = false, lost = false;
        for (;;) {
            bool inside = PtInRect(&bounds, p);
            if (inside != pressed) {
                pressed = inside;
                if (pressed) looks.pressed();
                else looks.released();
            }
            p = window_mouse_position(this);
            bool down = still_down();
            if (!window_alive(this)) {
                gone = true;
                break;
            }
            if (!down) break;
            if (had_capture && GetCapture() != captured) {
                lost = true;
                break;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, POLL_WAIT_MS, QS_ALLINPUT);
        }
        if (gone) {
            pressed = false;
        } else if (pressed) {
            looks.released();
            if (lost) pressed = false;
        }
    }
    if (!pressed) return;
    show_watch_cursor();
    send_to_object(language_object, bsym.select, nil);
}

}  // namespace tolvar
