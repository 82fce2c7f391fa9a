#include "program/way_out.h"

#include <windows.h>

#include <cstddef>

#include "core/collector.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/library_services.h"
#include "core/memory.h"
#include "core/processes.h"
#include "core/seams.h"
#include "graphics/cursors.h"
#include "graphics/fonts.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#include "system/databases.h"
#include "system/resource_manager.h"
#include "system/standard_file.h"
#include "text/picture_file.h"
#include "ui/events/event_pump.h"
#include "ui/events/frame_window.h"
#include "ui/events/print_job.h"
#include "ui/movie/movie_playback.h"
#include "ui/movie/quicktime.h"
#include "ui/window/window_tree.h"

namespace tolvar {

// One step of a way out. A step whose subsystem is not built yet has no
// function: its row keeps its place in the order and says what is pending.
struct Step {
    const char* what;
    void (*run)();
};

template <size_t N>
static void run_steps(const Step (&steps)[N]) {
    for (const Step& step : steps) {
        if (step.run) guarded_step(step.run);
    }
}

static void take_timer_and_sound_messages() { process_events(0); }

static void stop_every_movie() {
    if (quicktime_present) stop_all_movies();
}

// ExitMovies, before QuickTime is terminated.
static void end_every_movie() {
    if (quicktime_present) quicktime.exit_movies();
}

static void destroy_frame_window() {
    if (frame_window) DestroyWindow(static_cast<HWND>(frame_window));
}

// The shut-down of quit, in order; the rest of the exit is the exit
// sequence, which the pump runs when it meets the quit message.
static const Step quit_steps[] = {
    {"stop every movie", stop_every_movie},
    {"take the timer and sound messages waiting", take_timer_and_sound_messages},
    {"destroy the frame window", destroy_frame_window},
    {"delete the process queue and every process in it", destroy_process_queue},
    {"close and delete the styled text's picture file", close_picture_file},
    {"dispose of the white, black and gray patterns", dispose_global_patterns},
    {"close every database", close_all_databases},
};

// The windows are detached from their native windows by now: only the
// storage is freed, without the objects' release.
static void free_owned_native_objects() {
    if (!memory_block || !library_services.free_native_object) return;
    for (uint32_t offset = 8; offset < 8 + 8 * cell_count; offset += 8) {
        Cell* c = cell_at(offset);
        if (tag_of(c->word0) == H_POINTER && payload_of(c->word0) == PK_CPP_OBJECT && c->word1) {
            library_services.free_native_object(reinterpret_cast<void*>(c->word1));
            c->word1 = 0;
        }
    }
}

// What the run-time still owns, released in order so that changed files
// are written back whatever happened before.
static const Step exit_cleanup_steps[] = {
    {"detach every window from its native window", detach_window_trees},
    {"free the native objects still owned by pointer values", free_owned_native_objects},
    {"delete the application palette", delete_application_palette},
    {"delete the printer device context", delete_printer_dc},
    {"delete the fonts kept for the ports", delete_kept_fonts},
    {"close every resource file", close_all_res_files},
    {"close every database", close_all_databases},
    {"free the memory block", dispose_memory_zones},
    {"free the standard-file block", free_standard_file_block},
};

static const Step exit_sequence_steps[] = {
    {"end every movie", end_every_movie},
    {"end QuickTime", shutdown_quicktime},
    {"show the arrow cursor", show_arrow_cursor},
    {"release what the run-time owns", exit_cleanup},
    {"free every handle", free_all_handles},
    {"unregister the window classes", unregister_window_classes},
    {"unregister the frame class", unregister_frame_class},
};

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
        run_steps(quit_steps);
        quit_now();
        return;
    }
    quit_now();
}

void quit_now() {
    PostQuitMessage(0);
    while (!process_exit_requested) process_all_events();
}

void run_exit_sequence(int code) {
    process_exit_requested = true;
    run_steps(exit_sequence_steps);
    seam::exit_process(code);
}

void exit_cleanup() { run_steps(exit_cleanup_steps); }

}  // namespace tolvar
