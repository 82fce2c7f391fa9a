// Test seams: the few platform calls a test must control. Each is one
// function pointer that the program leaves at its platform default; a test
// swaps one and puts it back (SeamGuard).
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
// it). file_write answers the bytes written; a failure leaves its reason in
// GetLastError. A test replaces them to make writes fail part-way.
extern uint32_t (*file_write)(void* file, const void* bytes, uint32_t count);
extern bool (*file_set_end)(void* file);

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
