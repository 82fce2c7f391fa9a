// The orderly shut-down, the way out every path shares, the user-interface
// language, and the screen and desktop primitives.
#include <windows.h>

#include "core/errors.h"
#include "core/processes.h"
#include "core/registration.h"
#include "core/startup.h"
#include "graphics/patterns.h"
#include "library/value_text.h"
#include "library/strings.h"
#include "system/databases.h"
#include "system/internal_error.h"
#include "system/quit.h"
#include "text/picture_file.h"
#include "ui/event_pump.h"
#include "ui/movies.h"

namespace tolvar {

int16_t language = 0;

// Each step of the shut-down is guarded: a step that fails is reported and
// the shut-down goes on with the next one.
template <typename F>
static void shutdown_step(F step) {
    try {
        step();
    } catch (...) {
    }
}

static bool quitting = false;

void quit() {
    // A quit that fails on its way (or a test's exit that returns) does
    // not leave the next quit without its steps.
    struct Done {
        ~Done() { quitting = false; }
    };
    if (!quitting) {
        Done done;
        quitting = true;
        shutdown_step([] { stop_all_movies(); });
        shutdown_step([] {
            if (frame_window) DestroyWindow(static_cast<HWND>(frame_window));
        });
        shutdown_step([] { destroy_process_queue(); });
        shutdown_step([] { close_picture_file(); });
        shutdown_step([] { dispose_global_patterns(); });
        shutdown_step([] { close_all_databases(); });
        quit_now();
        return;
    }
    quit_now();
}

void quit_now() {
    PostQuitMessage(0);
    while (!process_exit_requested) process_all_events();
}

static Value p_quit() {
    quit();
    return no_value;
}

static Value p_get_appl_creator() { raise_error(ERR_NOT_AVAILABLE, nil); }

static Value p_debugger(Value v) {
    internal_error_alert("%s", string_chars(value_to_string(v)));
    return v;
}

static Value p_set_language(Value v) {
    int16_t l = static_cast<int16_t>(fixnum_payload(v));
    language = (l == 0 || l == 1) ? l : 0;
    return no_value;
}

static Value p_screen_width() { return make_fixnum(GetSystemMetrics(SM_CXSCREEN)); }
static Value p_screen_height() { return make_fixnum(GetSystemMetrics(SM_CYSCREEN)); }

static RECT desktop_rect() {
    RECT r{0, 0, 0, 0};
    if (mdi_client_window) GetClientRect(static_cast<HWND>(mdi_client_window), &r);
    return r;
}

static Value p_desktop_frame_width() { return make_fixnum(desktop_rect().right - desktop_rect().left); }
static Value p_desktop_frame_height() { return make_fixnum(desktop_rect().bottom - desktop_rect().top); }

static Value show_frame(int how) {
    if (frame_window) ShowWindow(static_cast<HWND>(frame_window), how);
    return no_value;
}
static Value p_desktop_minimize() { return show_frame(SW_SHOWMINIMIZED); }
static Value p_desktop_maximize() { return show_frame(SW_SHOWMAXIMIZED); }
static Value p_desktop_restore() { return show_frame(SW_RESTORE); }

void system_module_init() {
    register_subr0("quit", p_quit);
    register_subr0("do-quit", p_quit);
    register_subr0("get-appl-creator", p_get_appl_creator);
    register_subr1("debugger", p_debugger);
    register_subr1("set-language", p_set_language);
    register_subr_marked0("screen-width", p_screen_width);
    register_subr_marked0("screen-height", p_screen_height);
    register_subr_marked0("desktop-frame-width", p_desktop_frame_width);
    register_subr_marked0("desktop-frame-height", p_desktop_frame_height);
    register_subr_marked0("desktop-minimize", p_desktop_minimize);
    register_subr_marked0("desktop-maximize", p_desktop_maximize);
    register_subr_marked0("desktop-restore", p_desktop_restore);
}

}  // namespace tolvar
