#include "ui/event_pump.h"

#include <windows.h>
#include <mmsystem.h>

#include "core/event_poll.h"
#include "core/handles.h"
#include "core/send.h"
#include "core/seams.h"
#include "core/startup.h"
#include "graphics/cursors.h"

namespace tolvar {

bool process_exit_requested = false;

void run_exit_sequence(int code) {
    process_exit_requested = true;
    show_arrow_cursor();
    exit_cleanup();
    free_all_handles();
    unregister_frame_class();
    seam::exit_process(code);
}

static void dispatch_one_message(MSG& msg) {
    if (msg.message == WM_QUIT) {
        run_exit_sequence(static_cast<int>(msg.wParam));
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

static const MessageRange message_ranges[] = {
    {0, WM_QUIT, WM_QUIT},
    {0, WM_TIMER, WM_TIMER},
    {0, WM_ENTERIDLE, WM_ENTERIDLE},
    {0, MM_WOM_OPEN, MM_WOM_DONE},
    {0x100, WM_ACTIVATE, WM_ACTIVATE},
    {0x100, WM_ACTIVATEAPP, WM_ACTIVATEAPP},
    {0x100, WM_NCACTIVATE, WM_NCACTIVATE},
    {0x100, WM_MDIACTIVATE, WM_MDIACTIVATE},
    {0x40, WM_PAINT, WM_PAINT},
    {0x02, WM_MOUSEFIRST, WM_MOUSELAST},
    {0x04, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK},
    {0x18, WM_KEYFIRST, WM_KEYLAST},
};

void process_events(int32_t mask) {
    EventsOff off;
    MSG msg;
    if (mask == -1) {
        while (!process_exit_requested && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) dispatch_one_message(msg);
        return;
    }
    // Only the selected messages leave the queue; the others wait.
    for (bool taken = true; taken && !process_exit_requested;) {
        taken = false;
        for (const MessageRange& r : message_ranges) {
            if (r.mask_bits && !(mask & r.mask_bits)) continue;
            if (PeekMessageA(&msg, nullptr, r.first, r.last, PM_REMOVE)) {
                dispatch_one_message(msg);
                taken = true;
                break;
            }
        }
    }
}

}  // namespace tolvar
