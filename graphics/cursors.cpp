#include "graphics/cursors.h"

#include <windows.h>

#include "core/host.h"

namespace tolvar {

bool cursor_restore_pending = true;

constexpr UINT WM_RESTORE_CURSOR = WM_USER + 2;

void show_watch_cursor() {
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    if (cursor_restore_pending && frame_window) {
        cursor_restore_pending = false;
        PostMessageA(static_cast<HWND>(frame_window), WM_RESTORE_CURSOR, 0, 0);
    }
}

void show_arrow_cursor() {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    // The show count goes back to 0 whatever it was.
    int count = ShowCursor(TRUE);
    while (count > 0) count = ShowCursor(FALSE);
    while (count < 0) count = ShowCursor(TRUE);
}

}  // namespace tolvar
