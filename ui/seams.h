// The window system's seams: the services it asks of the program above
// it, each one function pointer that the program fills before anything runs
// (program/services.cpp). Until then each answers safely with nothing above
// it linked, as in the native tests of the window system.
#pragma once

namespace tolvar::seam {

// The exit sequence the pump runs when it meets the quit message: the exit
// clean-up, every handle, the frame class, then the end of the process with
// the code (program/way_out.cpp). By default the exit request is set and
// the process ends with the code (exit_process).
extern void (*run_exit_sequence)(int code);

}  // namespace tolvar::seam
