// tolvar-run.exe: the run-time as a console program, for tests, benchmarks
// and developers; the program's second host. It fills the services of the
// layers as tolvar.exe does, with alerts and the process exit of its own,
// builds the memory zones, runs the master
// initialisation, points the output channel at standard output, then reads
// each file named on its command line (standard input when none) and
// evaluates it form by form at a top level that catches every error and
// goes on with the next form. Each error's report line is printed when the
// report is made, in order with everything else the program writes.
//
//   tolvar-run.exe [--window] [-p] [--profile=S,L,P,C,H] [--memory=BYTES] [--clock=MS] [FILE ...]
//   tolvar-run.exe [--window] [--clock=MS] --image FILE.RI
//
//   -p         after each form, print its value in data form and a newline
//              (nothing for no value)
//   --profile  the first five words of the memory profile: symbol entries,
//              lisp stack words, Prolog stack words, cells, heap bytes
//   --memory   the bytes the zones may take in all
//   --clock=MS the system's millisecond clock stands at MS and moves only
//              when the program calls (advance-clock ms), a primitive the
//              runner adds for tests of time-driven code
//   --stress-interval=N
//              under the collector's stress mode, a collection every N
//              allocations instead (for tests that build long lists)
//   --image    runs the start-up path of an application image instead:
//              QuickTime when its preferences ask for it, the memory sized
//              from its profile, its symbol index, its Load
//              resources, init-tolvar and init-user; an error there ends the
//              run after its report, as it ends the program
//   --window   before anything is read, the frame window and its MDI client
//              are made and shown as tolvar.exe makes them (from the image's
//              preferences with --image, else the default ones), so that the
//              program can open windows; nothing is pumped but what the
//              program pumps. At the end of the input the program quits as
//              on quit: the windows are destroyed, the classes unregistered,
//              and a window or a class left behind is reported and fails the
//              run. Two primitives serve the tests: (test-show-window w)
//              shows and paints a window's native window and marks it
//              visible, and
//              (test-window-pixel w x y) answers the colour (r g b), 0 to
//              255, at (x, y) of the window as its system window's device
//              context holds it
//
// Exit status: 0 when no error was reported, 1 otherwise.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/boot.h"
#include "core/collector.h"
#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/event_poll.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/memory.h"
#include "core/printer.h"
#include "core/reader.h"
#include "core/registration.h"
#include "core/seams.h"
#include "core/streams.h"
#include "core/symbols.h"
#include "program/master_modules.h"
#include "program/services.h"
#include "program/startup.h"
#include "program/way_out.h"
#include "system/resource_manager.h"
#include "ui/events/boot_pictures.h"
#include "ui/events/frame_window.h"
#include "ui/movie/movie_window.h"
#include "ui/movie/quicktime.h"
#include "ui/window/invalidation.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_object.h"

using namespace tolvar;

namespace {

struct Options {
    bool print_values = false;
    bool window = false;
    std::string image;
    MemoryProfile profile{16384, 65536, 16384, 400000, 4000000, 1000000, 1000000, 0, 0};
    uint32_t memory = 64u << 20;
    uint32_t stress_interval = 0;
    bool manual_clock = false;
    uint32_t clock_ms = 0;
    std::vector<std::string> files;
};

uint32_t failures = 0;
bool with_window = false;
HWND frame_made = nullptr;

// The frame window and its MDI client, as the start-up of tolvar.exe makes
// them from the current resource file's preferences.
bool open_frame_window() {
    app_instance = GetModuleHandleA(nullptr);
    if (!register_frame_class() || !make_frame_window(program_path())) {
        std::fprintf(stderr, "tolvar-run: cannot make the frame window\n");
        return false;
    }
    frame_made = static_cast<HWND>(frame_window);
    return true;
}

// After the way out: the frame window gone, and each class of the program
// unregistered.
bool nothing_left_behind() {
    bool clean = true;
    if (frame_made && IsWindow(frame_made)) {
        std::fprintf(stderr, "tolvar-run: the frame window was left behind\n");
        clean = false;
    }
    for (const char* name : {FRAME_CLASS_NAME, BLOTTER_CLASS_NAME, WINDOW_CLASS_NAME, MOVIE_CLASS_NAME}) {
        WNDCLASSA wc;
        if (GetClassInfoA(static_cast<HINSTANCE>(app_instance), name, &wc)) {
            std::fprintf(stderr, "tolvar-run: the class %s was left registered\n", name);
            clean = false;
        }
    }
    return clean;
}

// (test-show-window w): the window marked visible and its native window
// shown without activation and painted at once (a view through its system
// window), so that no paint left
// pending overwrites what a test draws next when a poll pumps it; no
// show-event, no activation.
Value p_test_show_window(Value object) {
    WindowObject* w = window_of(object);
    w->visible = 1;
    if (w->hwnd) {
        ShowWindow(w->hwnd, SW_SHOWNA);
        // A view is painted by its system window's paint.
        inval_view(w);
        UpdateWindow(w->system_window ? w->system_window->hwnd : w->hwnd);
    }
    return no_value;
}

// (test-window-pixel w x y): (r g b) at (x, y) of the window, read from its
// system window's device context.
Value p_test_window_pixel(Value object, Value x, Value y) {
    WindowObject* w = window_of(object);
    WindowObject* system = w->system_window ? w->system_window : w;
    POINT p = map_point_between_windows(w, system, POINT{fixnum_payload(x), fixnum_payload(y)});
    COLORREF c = CLR_INVALID;
    if (system->hwnd) {
        HDC dc = GetDC(system->hwnd);
        c = GetPixel(dc, p.x, p.y);
        ReleaseDC(system->hwnd, dc);
    }
    if (c == CLR_INVALID) return nil;
    return cons(make_fixnum(GetRValue(c)), cons(make_fixnum(GetGValue(c)), cons(make_fixnum(GetBValue(c)), nil)));
}

void register_window_test_primitives() {
    register_subr1("test-show-window", p_test_show_window);
    register_subr3("test-window-pixel", p_test_window_pixel);
}

// The console's newline is LF; the run-time writes CR.
int32_t stdout_putc(uint8_t c, uint32_t) {
    std::fputc(c == 13 ? '\n' : c, stdout);
    return c;
}

constexpr int INTERNAL_ERROR_ALERT = 5500;

// No alert can be answered here. The internal-error alert carries the
// report of an error: its text is printed at the moment the alert would be
// shown, after what the program wrote before it. Any other alert is written
// to the error stream. Each counts as a failure and is answered with its
// first button.
int console_alert(int id, const char* const params[4]) {
    if (id == INTERNAL_ERROR_ALERT + language) {
        std::fputs(params[0], stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        ++failures;
        return 1;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "tolvar-run: alert %d", id);
    for (int i = 0; i < 4; ++i) {
        if (params[i] && *params[i]) std::fprintf(stderr, " [%s]", params[i]);
    }
    std::fputc('\n', stderr);
    ++failures;
    return 1;
}

// The program quits (quit, or after an alert that quits): what was written
// is flushed, and a run that reported failures does not end with status 0.
void console_exit(int code) {
    if (with_window && !nothing_left_behind()) ++failures;
    std::fflush(stdout);
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(code != 0 ? code : failures != 0 ? 1 : 0));
}

// Reads and evaluates every form of the text.
void run_text(const std::vector<uint8_t>& text, bool print_values) {
    TextInput input(text.data(), static_cast<int32_t>(text.size()));
    for (;;) {
        int32_t depth = events_off_depth;
        try {
            CatchFrame top;
            top.tag = sym_toplevel;
            top.saved_events_off_depth = depth;
            top.link();
            set_current_object(no_current_object);
            Value form = read_top_level();
            if (form == TOKEN_END) return;
            if (form == TOKEN_SKIPPED) continue;
            Value value = eval(form);
            if (print_values && value != no_value) {
                write_value(value);
                output_char(13);
            }
        } catch (const thrower&) {
        } catch (const ErrorPrinting&) {
            std::fputs("Error: Unprintable error\n", stdout);
            ++failures;
        }
        events_off_depth = depth;
        escape_mode = ESCAPE_NONE;
        instance_printing = false;
    }
}

// The manual clock of --clock: it wraps as the system's does.
uint32_t manual_ms = 0;
uint32_t manual_clock() { return manual_ms; }
Value p_advance_clock(Value ms) {
    manual_ms += value_to_ulong(ms);
    return no_value;
}

// With --clock, the clock stands at its start, and advance-clock moves it.
void use_manual_clock(const Options& options) {
    if (!options.manual_clock) return;
    manual_ms = options.clock_ms;
    seam::tick_ms = manual_clock;
}

bool read_file(const std::string& path, std::vector<uint8_t>& out) {
    std::FILE* f = path.empty() ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    bool ok = !std::ferror(f);
    if (f != stdin) std::fclose(f);
    return ok;
}

bool parse_profile(const char* text, MemoryProfile& p) {
    uint32_t* fields[5] = {&p.symbol_entries, &p.lisp_stack_words, &p.prolog_stack_words, &p.cells, &p.heap_bytes};
    for (int i = 0; i < 5; ++i) {
        char* end;
        unsigned long n = std::strtoul(text, &end, 10);
        if (end == text) return false;
        *fields[i] = static_cast<uint32_t>(n);
        text = end;
        if (*text == 0) return true;
        if (*text++ != ',') return false;
    }
    return *text == 0;
}

bool parse_options(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "-p") == 0) {
            o.print_values = true;
        } else if (std::strcmp(a, "--window") == 0) {
            o.window = true;
        } else if (std::strncmp(a, "--profile=", 10) == 0) {
            if (!parse_profile(a + 10, o.profile)) return false;
        } else if (std::strncmp(a, "--memory=", 9) == 0) {
            char* end;
            o.memory = static_cast<uint32_t>(std::strtoul(a + 9, &end, 10));
            if (*end != 0) return false;
        } else if (std::strncmp(a, "--stress-interval=", 18) == 0) {
            char* end;
            o.stress_interval = static_cast<uint32_t>(std::strtoul(a + 18, &end, 10));
            if (*end != 0) return false;
        } else if (std::strncmp(a, "--clock=", 8) == 0) {
            char* end;
            o.clock_ms = static_cast<uint32_t>(std::strtoul(a + 8, &end, 10));
            if (*end != 0) return false;
            o.manual_clock = true;
        } else if (std::strcmp(a, "--image") == 0 && i + 1 < argc) {
            o.image = argv[++i];
        } else if (a[0] == '-' && a[1] != 0) {
            return false;
        } else {
            o.files.emplace_back(a);
        }
    }
    return true;
}

// The start-up path of the program on an image, with the output channel on
// standard output.
int run_image(const Options& options) {
    BottomFrame bottom;
    app_instance = GetModuleHandleA(nullptr);
    const std::string& path = options.image;
    if (path.size() > 255 || OpenResFile(c_string_to_pascal(path.c_str())) <= 0) {
        std::fprintf(stderr, "tolvar-run: cannot open the image %s\n", path.c_str());
        return 1;
    }
    if (with_window && !open_frame_window()) return 1;
    // QuickTime as the program's start-up asks for it, from the image's
    // preferences.
    Preferences preferences = read_preferences();
    start_quicktime_if_wanted(preferences.flags, preferences.second_flags, program_path());
    use_manual_clock(options);
    if (!size_memory_from_image()) return 1;
    boot_init(master_modules, register_boot_primitives);
    if (with_window) {
        language_ready = true;
        register_window_test_primitives();
    }
    if (options.manual_clock) register_subr1("advance-clock", p_advance_clock);
    output_function = stdout_putc;
    output_target = 0;
    output_state = nil;
    {
        EventsOff off;
        load_image();
    }
    flush_output_buffer();
    std::fflush(stdout);
    if (with_window) quit();
    int status = failures ? 1 : 0;
    shutdown_quicktime();
    exit_cleanup();
    free_all_handles();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fputs("usage: tolvar-run.exe [--window] [-p] [--profile=S,L,P,C,H] [--memory=BYTES] [--clock=MS] [FILE ...]\n"
                   "       tolvar-run.exe [--window] [--clock=MS] --image FILE.RI\n",
                   stderr);
        return 2;
    }
    install_program_services();
    seam::modal_alert = console_alert;
    seam::exit_process = console_exit;

    volatile int stack_mark = 0;
    c_stack_base = reinterpret_cast<uint8_t*>(const_cast<int*>(&stack_mark));
    with_window = options.window;
    read_movie_settings_from_environment();
    if (!options.image.empty()) return run_image(options);
    if (with_window && !open_frame_window()) return 1;
    if (!setup_memory_zones(options.profile, options.memory)) return 1;
    if (gc_stress_interval && options.stress_interval) {
        gc_stress_interval = options.stress_interval;
        rearm_gc_stress();
    }
    int status;
    {
        BottomFrame bottom;
        boot_init(master_modules, register_boot_primitives);
        if (with_window) {
            language_ready = true;
            register_window_test_primitives();
        }
        use_manual_clock(options);
        if (options.manual_clock) register_subr1("advance-clock", p_advance_clock);
        output_function = stdout_putc;
        output_target = 0;
        output_state = nil;
        if (options.files.empty()) options.files.emplace_back();
        for (const std::string& path : options.files) {
            std::vector<uint8_t> text;
            if (!read_file(path, text)) {
                std::fflush(stdout);
                std::fprintf(stderr, "tolvar-run: cannot read %s\n", path.c_str());
                ++failures;
                continue;
            }
            run_text(text, options.print_values);
        }
        flush_output_buffer();
        std::fflush(stdout);
        // The way out of tolvar.exe on quit; it ends the process.
        if (with_window) quit();
        status = failures ? 1 : 0;
    }
    dispose_memory_zones();
    free_all_handles();
    return status;
}
