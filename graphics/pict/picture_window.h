// The window procedure of the window class "Picture": the boot window,
// an MDI child showing one 'PICT' resource over its client area while the
// image loads.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

// The id of the 'PICT' resource the window shows; its owner sets it.
extern int16_t picture_window_id;

// WM_PAINT draws the picture into the client rect through the current
// port, put back after; a missing picture leaves the window unpainted.
// The background is never erased; the window may be sized from 0 to
// 10,000 pixels each way.
LRESULT CALLBACK picture_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace tolvar
