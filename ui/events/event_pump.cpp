#include "ui/events/event_pump.h"

#include <mmsystem.h>

#include "core/event_poll.h"
#include "core/host.h"
#include "core/send.h"
#include "graphics/private_messages.h"
#include "ui/events/system_keys.h"
#include "ui/movie/movie_list.h"
#include "ui/seams.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_object.h"

namespace tolvar {

namespace {

// A press, release or move of a window that does not handle the mouse is
// meant for its parent, once: the parent gets it even if it does not
// handle the mouse either.
void readdress_mouse_message(MSG& msg) {
    if (msg.message < WM_MOUSEMOVE || msg.message > WM_MBUTTONDBLCLK) return;
    WindowObject* w = window_object_of_hwnd(msg.hwnd);
    if (!w || window_handles_mouse(w)) return;
    HWND parent = GetParent(msg.hwnd);
    if (!parent) return;
    POINT p{static_cast<int16_t>(LOWORD(msg.lParam)), static_cast<int16_t>(HIWORD(msg.lParam))};
    MapWindowPoints(msg.hwnd, parent, &p, 1);
    msg.lParam = MAKELPARAM(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    msg.hwnd = parent;
}

void dispatch_one_message(MSG& msg) {
    if (msg.message == WM_QUIT) {
        seam::run_exit_sequence(static_cast<int>(msg.wParam));
        return;
    }
    if (!handle_system_key(msg.message, static_cast<uint32_t>(msg.wParam), static_cast<int32_t>(msg.lParam))) {
        HWND client = static_cast<HWND>(mdi_client_window);
        if (!client || !TranslateMDISysAccel(client, &msg)) {
            TranslateMessage(&msg);
            readdress_mouse_message(msg);
            DispatchMessageA(&msg);
        }
    }
    rethrow_deferred_throw();
}

struct MessageRange {
    int32_t mask_bits;  // 0: taken whatever the mask
    UINT first, last;
    // The queue status bits of the input, paints or timers that bring
    // these messages besides posting them; 0 for none.
    UINT status;
};

// Peeked group by group in this order, range by range within a group.
constexpr MessageRange message_ranges[] = {
    {0x100, WM_ACTIVATE, WM_ENABLE, 0},
    {0x100, WM_MOUSEACTIVATE, WM_CHILDACTIVATE, 0},
    {0x100, WM_NCACTIVATE, WM_NCACTIVATE, 0},
    {0x100, WM_MDIACTIVATE, WM_MDIACTIVATE, 0},
    {0x006, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, QS_MOUSEBUTTON},
    {0x006, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK, QS_MOUSE},
    {0x018, WM_KEYDOWN, WM_KEYLAST, QS_KEY},
    {0x040, WM_PAINT, WM_PAINT, QS_PAINT},
    {0x040, WM_NCPAINT, WM_NCPAINT, 0},
    {0x040, WM_ERASEBKGND, WM_ERASEBKGND, 0},
    {0, WM_TIMER, WM_TIMER, QS_TIMER},
    {0, WM_ENTERIDLE, WM_ENTERIDLE, 0},
    {0, MM_WOM_OPEN, MM_WOM_DONE, 0},
};

constexpr int32_t FULL_MASK = 0xFFFF;

// Posted messages, and messages sent by other threads (a peek handles
// them): any range may hold one. The posted bit that only an unfiltered
// peek clears is among them, so that a message a narrow mask left behind
// still counts.
constexpr UINT POSTED = QS_POSTMESSAGE | QS_ALLPOSTMESSAGE | QS_SENDMESSAGE;
constexpr UINT PENDING = QS_ALLINPUT | QS_ALLPOSTMESSAGE;

// One look at the queue's status first: with nothing pending the pass
// ends there, and with only input, paints or timers pending (a real mouse
// move, say) only their ranges are peeked.
bool peek_event_message(MSG& msg, int32_t mask) {
    UINT queued = HIWORD(GetQueueStatus(PENDING));
    if (queued == 0) return false;
    bool posted = (queued & POSTED) != 0;
    for (const MessageRange& r : message_ranges) {
        if (r.mask_bits && !(mask & r.mask_bits)) continue;
        if (!posted && !(queued & r.status)) continue;
        if (PeekMessageA(&msg, nullptr, r.first, r.last, PM_REMOVE)) return true;
    }
    if ((mask & FULL_MASK) == FULL_MASK) return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    // The quit message is never left waiting.
    return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

bool message_pending(HWND window, UINT message) {
    MSG msg;
    return PeekMessageA(&msg, window, message, message, PM_NOREMOVE);
}

}  // namespace

void process_events(int32_t mask) {
    {
        EventsOff off;
        MSG msg;
        while (!process_exit_requested && peek_event_message(msg, mask)) dispatch_one_message(msg);
        idle_movie_list();
    }
    // What the window procedures that the peeks ran deferred.
    rethrow_deferred_throw();
}

void flush_mouse_messages(HWND window) {
    if (!message_pending(window, WM_SYNTHETIC_MOUSE_MOVE) && !message_pending(window, WM_LBUTTONUP) &&
        !message_pending(window, WM_NCLBUTTONUP)) {
        PostMessageA(window, WM_SYNTHETIC_MOUSE_MOVE, 0, 0);
    }
    mouse.last_point = POINT{-1, -1};
}

bool still_down() {
    if (GetKeyState(VK_LBUTTON) >= 0 && GetKeyState(VK_RBUTTON) >= 0) return false;
    return !message_pending(nullptr, WM_LBUTTONUP) && !message_pending(nullptr, WM_NCLBUTTONUP);
}

}  // namespace tolvar
