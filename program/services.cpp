#include "program/services.h"

#include "core/errors.h"
#include "core/seams.h"
#include "graphics/current_port.h"
#include "graphics/cursors.h"
#include "graphics/pict/dib_picture.h"
#include "library/format.h"
#include "program/way_out.h"
#include "system/resource_manager.h"
#include "system/seams.h"
#include "ui/events/event_pump.h"
#include "ui/events/internal_error.h"
#include "ui/events/modal_dialog.h"
#include "ui/seams.h"
#include "ui/window/memory_bar.h"
#include "ui/window/mouse_capture.h"
#include "ui/window/window_object.h"

namespace tolvar {

// The system window of the window object behind a language object: error 2
// when it has none open.
static void* native_window_of(Value object) {
    WindowObject* window = window_of(object);
    WindowObject* system = window->system_window ? window->system_window : window;
    if (!system->hwnd) raise_error(ERR_TYPE, object);
    return system->hwnd;
}

void install_program_services() {
    seam::show_watch_cursor = show_watch_cursor;
    seam::show_arrow_cursor = show_arrow_cursor;
    seam::release_current_port = release_current_port;
    seam::end_mouse_press = end_mouse_press;
    seam::set_dialog_params = set_dialog_params;
    seam::modal_dialog = modal_dialog;
    seam::internal_error_alert = internal_error_alert;
    seam::process_events = process_events;
    seam::check_memory_window = check_memory_window;
    seam::begin_memory_bar = begin_memory_bar;
    seam::paint_memory_strip = paint_memory_strip;
    seam::end_memory_bar = end_memory_bar;
    seam::quit = quit;
    seam::quit_now = quit_now;
    seam::run_exit_sequence = run_exit_sequence;
    format_resources = {GetString, GetIndString};
    seam::is_dib_picture = is_dib_picture;
    seam::native_window_of = native_window_of;
}

}  // namespace tolvar
