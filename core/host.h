// The host the run-time lives in: the program's instance and its two
// windows, kept as opaque handles (HINSTANCE, HWND) so that this header
// needs no windows.h, the user-interface language of the built-in alerts,
// and the exit request.
#pragma once

#include <cstdint>

namespace tolvar {

// Set by the start-up; the MDI client is made by the frame window's
// procedure when the frame window is created.
extern void* app_instance;
extern void* frame_window;
extern void* mdi_client_window;

// 0 English, 1 French, 2 Spanish; every built-in alert is base + language.
extern int16_t language;

// Set once the exit sequence has begun. The process normally ends there;
// under a test's exit that returns, the pumps stop at it instead.
extern bool process_exit_requested;

}  // namespace tolvar
