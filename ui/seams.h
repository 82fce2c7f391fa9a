// The window system's seams, each one pointer:
// - the platform calls a test must control (the printer), which the
//   program leaves at their platform default; a test swaps one and puts it
//   back (SeamGuard);
// - the services it asks of the program above it, which the program fills
//   before anything runs (program/services.cpp). Until then each answers
//   safely with nothing above it linked, as in the native tests of the
//   window system.
#pragma once

namespace tolvar {
struct PrinterCalls;
}

namespace tolvar::seam {

// The printer calls of the print module (ui/events/printer_calls.h); the
// platform's by default.
extern const PrinterCalls* printer;

// The exit sequence the pump runs when it meets the quit message: the exit
// clean-up, every handle, the frame class, then the end of the process with
// the code (program/way_out.cpp). By default the exit request is set and
// the process ends with the code (exit_process).
extern void (*run_exit_sequence)(int code);

}  // namespace tolvar::seam
