#include "ui/events/window_printing.h"

#include "core/eval.h"
#include "core/handles.h"
#include "core/registration.h"
#include "graphics/geometry.h"
#include "graphics/pict/draw_picture.h"
#include "graphics/pict/picture_capture.h"
#include "ui/events/painting.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_object.h"
#include "ui/window/window_port.h"

namespace tolvar {

PrintingWindow::PrintingWindow(WindowObject* window, POINT origin)
    : window_(window), kept_offset_(window->origin_offset), port_(window, printer_dc(), origin) {
    current_port.print_port = window;
    window->origin_offset = origin;
}

PrintingWindow::~PrintingWindow() { window_->origin_offset = kept_offset_; }

bool window_print_page(WindowObject* window) {
    if (!start_print_job(window) || !next_print_page()) return false;
    Value answer;
    {
        EndJobOnThrow job;
        RECT page = print_page_rect();
        answer = send_to_object(window->language_object, sym_print_window, make_point_value(page.left, page.top),
                                t_object);
    }
    bool printed = is_true_value(answer);
    return end_print_job() && printed;
}

namespace {

// The picture of the window in the chain it draws into, drawn at its
// window rect's corner; nothing when it cannot be taken.
void print_offscreen_picture(WindowObject* w) {
    WindowObject* owner = w->offscreen_owner;
    render_offscreen_updates(owner);
    if (!window_alive(w) || !w->last_offscreen || !w->offscreen_owner) return;
    WindowFocus focus(w, w);
    RECT in_owner = map_rect_between_windows(w, w->offscreen_owner, w->bounds);
    Handle picture = capture_picture_handle(w->last_offscreen, in_owner, false);
    if (!picture) return;
    struct Disposed {
        Handle h;
        ~Disposed() { DisposeHandle(h); }
    } disposed{picture};
    draw_picture_scaled(picture, static_cast<int16_t>(w->bounds.left), static_cast<int16_t>(w->bounds.top), 1, 1);
}

}  // namespace

Value window_print_content(WindowObject* w, int16_t x, int16_t y, bool use_offscreen) {
    // Read first: the drawing runs language code.
    int32_t below = y + height_of_rect(w->frame_rect);
    {
        PrintingWindow printing(w, POINT{x, y});
        if (!use_offscreen || !w->offscreen_owner) {
            redraw_window_rect(w, union_rect(w->virtual_rect, w->view_rect), true, w);
        } else {
            print_offscreen_picture(w);
        }
    }
    return make_fixnum(below);
}

bool WindowObject::do_print() { return window_print_page(this); }

Value WindowObject::print_window(int16_t x, int16_t y, bool use_offscreen) {
    return window_print_content(this, x, y, use_offscreen);
}

}  // namespace tolvar
