// The way out of the program: the orderly shut-down of quit, the end that
// every way out shares, the exit sequence the pump runs on the quit message,
// and the exit clean-up. Each is an ordered list of steps, every step
// guarded so that one that fails does not keep the next ones from running.
#pragma once

namespace tolvar {

// Runs the step; an exception out of it ends the step only.
template <typename F>
void guarded_step(F step) {
    try {
        step();
    } catch (...) {
    }
}

// The orderly shut-down, then quit_now; does not return.
void quit();
// Posts the quit message and pumps until the pump meets it and runs the exit
// sequence. Returns only when a test has replaced the process exit by a
// function that returns.
void quit_now();
// The end of the process with the code, after QuickTime, the exit clean-up,
// every handle, the window classes and the frame class.
void run_exit_sequence(int code);
// Releases what the run-time still owns, before the handles are freed.
void exit_cleanup();

}  // namespace tolvar
