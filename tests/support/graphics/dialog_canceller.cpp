#include "tests/support/graphics/dialog_canceller.h"

#include <cstring>

namespace tolvar::test {

static int cancelled_dialogs = 0;

static BOOL CALLBACK cancel_dialog(HWND w, LPARAM) {
    char name[16];
    GetClassNameA(w, name, sizeof name);
    if (std::strcmp(name, "#32770") == 0) {
        PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
        ++cancelled_dialogs;
    }
    return TRUE;
}

static void CALLBACK in_the_dialog_loop(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), cancel_dialog, 0);
}

DialogCanceller::DialogCanceller() : timer_(SetTimer(nullptr, 0, 50, in_the_dialog_loop)) { cancelled_dialogs = 0; }

DialogCanceller::~DialogCanceller() { KillTimer(nullptr, timer_); }

int DialogCanceller::cancelled() const { return cancelled_dialogs; }

}  // namespace tolvar::test
