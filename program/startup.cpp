// Start-up from the application image beside the program.
#include "program/startup.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "core/boot.h"
#include "core/eval.h"
#include "core/event_poll.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/memory.h"
#include "core/registration.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "graphics/cursors.h"
#include "program/master_modules.h"
#include "program/modules.h"
#include "program/way_out.h"
#include "system/load.h"
#include "system/mac_errors.h"
#include "system/resource_manager.h"
#include "system/standard_file.h"
#include "system/time_date.h"
#include "ui/events/boot_pictures.h"
#include "ui/events/command_line.h"
#include "ui/events/frame_window.h"
#include "ui/events/modal_dialog.h"
#include "ui/movie/quicktime.h"

namespace tolvar {

StartupState startup;

constexpr int ALERT_FILE_NOT_FOUND = 5200;
constexpr int ALERT_LOAD_FAILED = 5700;

std::string image_path_for(const std::string& program_path) {
    size_t dot = program_path.find_last_of('.');
    size_t slash = program_path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return program_path + ".RI";
    return program_path.substr(0, dot + 1) + "RI";
}

std::string program_path() {
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(static_cast<HMODULE>(app_instance), path, sizeof path);
    if (n == 0 || n >= sizeof path) return "";
    return std::string(path, n);
}

// PREF 257: flags, language, client size, second flags; PREF 258: the title.
Preferences read_preferences() {
    Preferences p;
    Handle title = Get1Resource(make_res_type("PREF"), 258);
    if (title) {
        int32_t size = GetHandleSize(title);
        HandleLock lock(title);
        uint32_t n = size > 0 ? lock.bytes()[0] : 0;
        if (static_cast<int32_t>(n) > size - 1) n = size > 0 ? static_cast<uint32_t>(size - 1) : 0;
        p.title.assign(reinterpret_cast<const char*>(lock.bytes()) + 1, n);
        p.has_title = true;
    }
    Handle pref = Get1Resource(make_res_type("PREF"), 257);
    if (pref) {
        int32_t size = GetHandleSize(pref);
        HandleLock lock(pref);
        const uint8_t* b = lock.bytes();
        if (size >= 3) p.flags = b[2];
        if (size >= 4) p.language = b[3];
        // The size and the second flags are read only from a resource
        // long enough to hold them.
        if (size >= 9) {
            p.width = read_be16(b + 4);
            p.height = read_be16(b + 6);
            p.second_flags = b[8];
        }
        p.has_preferences = true;
    }
    return p;
}

FrameGeometry frame_geometry(const Preferences& p, int screen_width, int screen_height, int border_x, int border_y,
                             int caption) {
    FrameGeometry g;
    g.width = p.width;
    g.height = p.height;
    bool fits = p.width < screen_width && p.height < screen_height;
    g.full_screen = !fits && (p.flags & PREF_FULL_SCREEN);
    if (!g.full_screen) {
        g.width += 2 * border_x;
        g.height += 2 * border_y + caption;
    }
    g.left = (screen_width - g.width) / 2;
    g.top = (screen_height - g.height) / 2;
    if (g.left < 0) g.left = 0;
    if (g.top < 0) g.top = 0;
    g.maximized = (p.flags & PREF_MAXIMIZED) || g.width > screen_width || g.height > screen_height || g.full_screen;
    return g;
}

bool make_frame_window(const std::string& program) {
    Preferences p = read_preferences();
    if (p.has_preferences) language = p.language;
    startup.flags = p.flags;
    startup.second_flags = p.second_flags;
    std::string title = p.has_title ? p.title : program.substr(program.find_last_of('\\') + 1);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    FrameGeometry g = frame_geometry(p, sw, sh, GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME),
                                     GetSystemMetrics(SM_CYCAPTION));
    DWORD style = g.full_screen ? WS_CLIPCHILDREN
                                : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                      WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
    HWND frame = CreateWindowExA(0, FRAME_CLASS_NAME, title.c_str(), style, g.left, g.top, g.width, g.height, nullptr,
                                 nullptr, static_cast<HINSTANCE>(app_instance), nullptr);
    if (!frame || !mdi_client_window) return false;
    frame_window = frame;
    if (g.full_screen) SetWindowLongA(frame, GWL_STYLE, GetWindowLongA(frame, GWL_STYLE) & ~WS_CAPTION);
    ShowWindow(frame, g.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    if (p.flags & PREF_TOPMOST) SetWindowPos(frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (p.flags & PREF_MENU_BAR) {
        HMENU bar = CreateMenu();
        AppendMenuA(bar, MF_STRING, 1, "");
        SetMenu(frame, bar);
    }
    black_client_until_first_window = (p.flags & PREF_BLACK_CLIENT) != 0;
    init_standard_file_block(frame);
    return true;
}

// VPRF 256 and SIZE -1; without them, a profile of ordinary size.
bool size_memory_from_image() {
    MemoryProfile profile{32768, 65536, 32768, 400000, 2000000, 2000000, 1000000, 0, 0};
    uint32_t total = 64u << 20;
    if (Handle vprf = Get1Resource(make_res_type("VPRF"), 256)) {
        HandleLock lock(vprf);
        parse_memory_profile(lock.bytes(), static_cast<uint32_t>(GetHandleSize(vprf)), profile);
    }
    if (Handle size = Get1Resource(make_res_type("SIZE"), -1)) {
        if (GetHandleSize(size) >= 6) {
            HandleLock lock(size);
            total = read_be32(lock.bytes() + 2);
        }
    }
    return setup_memory_zones(profile, total);
}

static Value apply_if_bound(const char* name) {
    Value symbol = define_global(name, no_value);
    if (!symbol_bound(symbol)) return no_value;
    return apply_value(symbol);
}

void load_image() {
    Handle symb = Get1Resource(make_res_type("SYMB"), 0);
    if (symb) {
        load_symbol_index(symb);
        ReleaseResource(symb);
    } else {
        load_symbol_index(0);
    }
    open_boot_window();
    int16_t image = CurResFile();
    Value load_file = define_global("Load-File", nil);
    for (int16_t i = 0;; ++i) {
        boot_picture_step_if_due();
        Handle code = GetResource(make_res_type("Load"), i);
        if (!code) {
            int16_t error = ResError();
            if (error != 0 && error != resNotFound) {
                show_arrow_cursor();
                modal_dialog(ALERT_LOAD_FAILED + language, 0);
                quit_now();
            }
            break;
        }
        if (HomeResFile(code) != image) break;
        HNoPurge(code);
        load_text_handle(code, make_fixnum(i));
        ReleaseResource(code);
    }
    load_symbol_index(0);
    set_symbol_value(load_file, nil);
    apply_if_bound("init-tolvar");
    startup.start_tick = TickCount() - startup.start_tick;
    startup.boot_done = true;
    apply_if_bound("init-user");
    close_boot_window();
}

int run_program(void* instance, const char* command_line) {
    BottomFrame bottom;
    app_instance = instance;
    seam::install_seams_from_environment();
    read_movie_settings_from_environment();
    if (!register_frame_class()) return 0;
    std::string program = program_path();
    std::string image = image_path_for(program);
    if (image.size() > 255 || OpenResFile(c_string_to_pascal(image.c_str())) <= 0) {
        set_dialog_params(c_string_to_pascal(image.c_str()), nullptr, nullptr, nullptr);
        modal_dialog(ALERT_FILE_NOT_FOUND + language, 0);
        guarded_step(exit_cleanup);
        free_all_handles();
        seam::exit_process(-1);
        return -1;
    }
    if (!make_frame_window(program)) return 0;
    start_quicktime_if_wanted(startup.flags, startup.second_flags, program);
    startup.start_tick = TickCount();
    if (!size_memory_from_image()) return 0;
    boot_init(master_modules, register_boot_primitives);
    language_ready = true;
    {
        EventsOff off;
        load_image();
    }
    open_command_line_documents(command_line);
    {
        EventsOff off;
        Value loop = define_global("toplevel-loop", no_value);
        if (symbol_bound(loop)) apply_value(loop);
    }
    // The main loop has returned: the exit clean-up still runs.
    run_exit_sequence(1);
    return 1;
}

}  // namespace tolvar

namespace tolvar {

static Value p_boot_time() {
    return make_fixnum(static_cast<int32_t>(startup.start_tick & PAYLOAD_MASK) << 8 >> 8);
}

static Value p_get_menubar() { return nil; }

void main_module_init() {
    define_global("toplevel-loop", no_value);
    register_subr0("get-menubar?", p_get_menubar);
    register_subr0("boot-time", p_boot_time);
}

}  // namespace tolvar
