// Program entry, the start-up state and the exit clean-up.
#pragma once

namespace tolvar {

// Windows handles kept as opaque pointers so that this header needs no
// windows.h: HINSTANCE, HWND.
extern void* app_instance;
extern void* frame_window;
extern void* mdi_client_window;

// Releases what the run-time still owns, before the handles are freed.
void exit_cleanup();
void unregister_frame_class();

}  // namespace tolvar
