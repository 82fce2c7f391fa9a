// The system primitives: quit, the internal-error alert on demand, the
// user-interface language, and the screen and desktop.
#include <windows.h>

#include "core/errors.h"
#include "core/host.h"
#include "core/registration.h"
#include "core/seams.h"
#include "core/send.h"
#include "core/strings.h"
#include "core/value_text.h"
#include "system/modules.h"

namespace tolvar {

static Value p_quit() {
    seam::quit();
    return no_value;
}

static Value p_get_appl_creator() { raise_error(ERR_NOT_AVAILABLE, nil); }

static Value p_debugger(Value v) {
    seam::internal_error_alert("%s", string_chars(value_to_string(v)));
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

// The windows resized meanwhile are told; a throw they defer leaves here.
static Value show_frame(int how) {
    if (frame_window) windows_call([&] { ShowWindow(static_cast<HWND>(frame_window), how); });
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
