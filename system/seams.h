// The system layer's seams, each one function pointer:
// - the platform calls a test must control (the wave-output device, the
//   dialog calls of the file dialogs), which the program leaves at their
//   platform default; a test swaps one and puts it back (SeamGuard);
// - the services system asks of the layers above it (window objects,
//   pictures). The program fills them before anything runs
//   (program/services.cpp); until then each answers safely, as in the
//   native tests of system.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {
struct WaveOutCalls;
}

namespace tolvar::seam {

// The wave-output calls of the sound module (system/wave_out.h); winmm's
// by default.
extern const WaveOutCalls* wave_out;

// The dialog calls: GetOpenFileNameA and GetSaveFileNameA on the standard
// file block's OPENFILENAMEA record, and the folder dialog
// (SHBrowseForFolderA on its BROWSEINFOA, then SHGetPathFromIDListA into
// path, MAX_PATH bytes). Each answers false when nothing was chosen.
extern bool (*open_file_dialog)(void* open_file_name);
extern bool (*save_file_dialog)(void* open_file_name);
extern bool (*folder_dialog)(void* browse_info, char* path);

// Called once a temporary file is made, just before its maker answers it
// (by default nothing): a test runs another program's start there, which
// deletes the temporary files nobody holds open.
extern void (*temp_file_made)(const char* path);

// Services of the layers above.

// The native window handle (HWND) of the system window of the window object
// behind a language object; raises error 2 with the object when it has no
// open window (windows). By default it always raises, as it does where no
// window layer is linked.
extern void* (*native_window_of)(Value object);

// True when the bytes begin with a Windows bitmap-information header (a
// packed DIB), false for PICT data (graphics). By default false.
extern bool (*is_dib_picture)(const uint8_t* data, uint32_t size);

}  // namespace tolvar::seam
