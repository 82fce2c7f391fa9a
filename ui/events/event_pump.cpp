#include "ui/events/event_pump.h"

#include <windows.h>
#include <mmsystem.h>

#include "core/event_poll.h"
#include "core/host.h"
#include "core/send.h"
#include "ui/events/window_procedure.h"
#include "ui/seams.h"

namespace tolvar {

static void dispatch_one_message(MSG& msg) {
    if (msg.message == WM_QUIT) {
        seam::run_exit_sequence(static_cast<int>(msg.wParam));
        return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    rethrow_deferred_throw();
}

struct MessageRange {
    int32_t mask_bits;  // 0: taken whatever the mask
    UINT first, last;
};

// Peeked group by group in this order, range by range within a group.
static const MessageRange message_ranges[] = {
    {0x100, WM_ACTIVATE, WM_ENABLE},
    {0x100, WM_MOUSEACTIVATE, WM_CHILDACTIVATE},
    {0x100, WM_NCACTIVATE, WM_NCACTIVATE},
    {0x100, WM_MDIACTIVATE, WM_MDIACTIVATE},
    {0x006, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK},
    {0x006, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK},
    {0x018, WM_KEYDOWN, WM_KEYLAST},
    {0x040, WM_PAINT, WM_PAINT},
    {0x040, WM_NCPAINT, WM_NCPAINT},
    {0x040, WM_ERASEBKGND, WM_ERASEBKGND},
    {0, WM_TIMER, WM_TIMER},
    {0, WM_ENTERIDLE, WM_ENTERIDLE},
    {0, MM_WOM_OPEN, MM_WOM_DONE},
};

constexpr int32_t FULL_MASK = 0xFFFF;

static bool peek_event_message(MSG& msg, int32_t mask) {
    if ((mask & FULL_MASK) == FULL_MASK) return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    for (const MessageRange& r : message_ranges) {
        if (r.mask_bits && !(mask & r.mask_bits)) continue;
        if (PeekMessageA(&msg, nullptr, r.first, r.last, PM_REMOVE)) return true;
    }
    // The quit message is never left waiting.
    return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// To a window of the tree: report the mouse where it is now.
constexpr UINT WM_REPORT_MOUSE = WM_USER + 2;

static bool pending(HWND window, UINT message) {
    MSG msg;
    return PeekMessageA(&msg, window, message, message, PM_NOREMOVE);
}

bool still_down() {
    bool button = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
    return button && !pending(nullptr, WM_LBUTTONUP) && !pending(nullptr, WM_NCLBUTTONUP);
}

void flush_mouse_messages(HWND window) {
    if (!pending(window, WM_REPORT_MOUSE) && !pending(window, WM_LBUTTONUP) && !pending(window, WM_NCLBUTTONUP)) {
        PostMessageA(window, WM_REPORT_MOUSE, 0, 0);
    }
    last_mouse_point = POINT{-1, -1};
}

void process_events(int32_t mask) {
    EventsOff off;
    MSG msg;
    while (!process_exit_requested && peek_event_message(msg, mask)) dispatch_one_message(msg);
}

}  // namespace tolvar
