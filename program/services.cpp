#include "program/services.h"

#include "core/seams.h"
#include "graphics/current_port.h"
#include "graphics/cursors.h"
#include "library/format.h"
#include "program/way_out.h"
#include "system/resource_manager.h"
#include "ui/events/event_pump.h"
#include "ui/events/internal_error.h"
#include "ui/events/modal_dialog.h"
#include "ui/seams.h"
#include "ui/window/memory_bar.h"
#include "ui/window/mouse_capture.h"

namespace tolvar {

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
}

}  // namespace tolvar
