// What system code asks of the layers above it (the message pump, modal
// alerts, window objects, pictures), as pointers that the program fills at
// start-up. Until then each keeps a safe default.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar::services {

// Dispatches the pending messages that the Macintosh-style event mask
// selects (0: only timer, idle and wave-output messages). Default: nothing.
extern void (*process_events)(int32_t mask);

// Runs the alert (a dialog resource of the program) modally and answers the
// id of the button that ended it. Default: 1, without showing anything.
extern uint16_t (*modal_dialog)(int resource_id);

// The native window handle (HWND) of the system window of the window object
// behind a language object; raises error 2 with the object when it has no
// open window. Default: raises (no window objects).
extern void* (*native_window_of)(Value object);

// True when the bytes begin with a Windows bitmap-information header (a
// packed DIB), false for PICT data. Default: false.
extern bool (*is_dib_picture)(const uint8_t* data, uint32_t size);

}  // namespace tolvar::services
