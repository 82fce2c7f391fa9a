// Core's seams, each one function pointer, one indirect call:
// - the few platform calls a test must control, which the program leaves at
//   their platform default; a test swaps one and puts it back (SeamGuard);
// - the services core asks of the layers above it (graphics, the window
//   system, the program's way out). The program fills them before anything
//   runs (program/services.cpp), and so does the console runner; until then
//   each answers safely with nothing above it linked, as in the native tests
//   of core, library and system.
#pragma once

#include <cstdint>

namespace tolvar::seam {

// Milliseconds since the system started (GetTickCount).
extern uint32_t (*tick_ms)();

// Movable global memory under the handle manager (GlobalAlloc, GlobalReAlloc).
extern void* (*global_alloc)(uint32_t flags, uint32_t bytes);
extern void* (*global_realloc)(void* block, uint32_t bytes, uint32_t flags);

// Available virtual memory of the process in bytes (GlobalMemoryStatus).
extern uint64_t (*available_virtual_memory)();

// Modal alerts: when set, modal_dialog calls this instead of running the
// dialog resource; it gets the dialog id and the four ^0..^3 texts and
// answers the id of the button that ends the alert.
extern int (*modal_alert)(int dialog_id, const char* const params[4]);

// Ends the process (ExitProcess). A test replaces it by a function that
// throws, to see the exit path run to its end.
extern void (*exit_process)(int code);

// Writes to open files (WriteFile at the file's position; SetEndOfFile at
// it; FlushFileBuffers, which answers once what was written is on the
// disk). file_write answers the bytes written; a failure leaves its reason
// in GetLastError. A test replaces them to make writes fail part-way, or to
// end the process at one of them.
extern uint32_t (*file_write)(void* file, const void* bytes, uint32_t count);
extern bool (*file_set_end)(void* file);
extern bool (*file_flush)(void* file);

// Services of the layers above. Defaults: nothing is shown, pumped or
// released; an alert answers 1, its first button; no object has a window;
// the ways out end the process with code 0 (exit_process).

// The wait cursor, kept until the message loop runs again; the arrow, with
// the cursor's show count reset (graphics).
extern void (*show_watch_cursor)();
extern void (*show_arrow_cursor)();
// Gives back the device context the current port took itself (graphics).
extern void (*release_current_port)();
// Ends the mouse press in progress: button, drag and capture (windows).
extern void (*end_mouse_press)();
// The built-in alerts (windows): the four counted texts ^0..^3 (null gives
// an empty one), then the dialog resource run modally; answers the id of
// the control that ended it.
extern void (*set_dialog_params)(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3);
extern uint16_t (*modal_dialog)(int resource_id, int unused);
// The last resort for errors no handler object takes and for internal
// inconsistencies (windows): the message, at most 255 characters, in alert
// 5500 + language; its Quit button quits, OK returns.
extern void (*internal_error_alert)(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The message pump under a Macintosh-style event mask (windows).
extern void (*process_events)(int32_t mask);
inline void process_all_events() { process_events(0xFFFF); }
// The memory window's bar (windows and graphics). check_memory_window
// raises error 2 when the object has no open window. begin_memory_bar
// focuses the drawing port on the object's window and answers its width,
// or -1, focusing nothing, when it has no open window or it is hidden.
// paint_memory_strip fills a rectangle of the port in a colour (red,
// green, blue, 16 bits each); end_memory_bar leaves the port's foreground
// in the colour given and restores the port focused before.
extern void (*check_memory_window)(uint32_t object);
extern int32_t (*begin_memory_bar)(uint32_t object);
extern void (*paint_memory_strip)(int32_t left, int32_t top, int32_t right, int32_t bottom, const uint16_t* rgb);
extern void (*end_memory_bar)(const uint16_t* rgb);
// The way out (program): the orderly shut-down, and the end every way out
// shares; neither returns unless a test's exit returns.
extern void (*quit)();
extern void (*quit_now)();

// For whole-program tests: with TOLVAR_ALERT_LOG naming a file, every alert
// is appended to it (its id and ^0..^3, separated by |) and answered with
// the button TOLVAR_ALERT_ANSWER (1 by default) instead of being shown.
void install_seams_from_environment();

template <typename F>
class SeamGuard {
public:
    SeamGuard(F& seam, F replacement) : seam_(seam), saved_(seam) { seam_ = replacement; }
    ~SeamGuard() { seam_ = saved_; }
    SeamGuard(const SeamGuard&) = delete;
    SeamGuard& operator=(const SeamGuard&) = delete;

private:
    F& seam_;
    F saved_;
};

}  // namespace tolvar::seam
