#include "ui/events/boot_pictures.h"

#include <windows.h>

#include "core/clock_wait.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/registration.h"
#include "graphics/pict/picture_window.h"
#include "system/resource_manager.h"
#include "system/time_date.h"
#include "ui/events/event_pump.h"

namespace tolvar {

BootPictures boot_pictures;

static const char* const PICTURE_CLASS = "Picture";

static bool picture_exists(int16_t id) {
    SetResLoad(0);
    Handle h = GetResource(make_res_type("PICT"), id);
    SetResLoad(1);
    return h != 0;
}

// The wait of picture id in ticks, or -1 when it has no wait resource.
static int32_t picture_wait(int16_t id) {
    Handle h = GetResource(make_res_type("wait"), id);
    if (!h || GetHandleSize(h) < 2) return -1;
    HandleLock lock(h);
    return read_be16(lock.bytes());
}

void open_boot_window() {
    boot_pictures = BootPictures{};
    picture_window_id = boot_pictures.current;
    Handle picture = GetResource(make_res_type("PICT"), 501);
    if (!picture || GetHandleSize(picture) < 10 || !mdi_client_window) return;
    int top, left, bottom, right;
    {
        HandleLock lock(picture);
        const uint8_t* b = lock.bytes();
        top = static_cast<int16_t>(read_be16(b + 2));
        left = static_cast<int16_t>(read_be16(b + 4));
        bottom = static_cast<int16_t>(read_be16(b + 6));
        right = static_cast<int16_t>(read_be16(b + 8));
    }
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = picture_window_proc;
    wc.hInstance = static_cast<HINSTANCE>(app_instance);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_DESKTOP + 1);
    wc.lpszClassName = PICTURE_CLASS;
    RegisterClassA(&wc);
    RECT client;
    GetClientRect(static_cast<HWND>(frame_window), &client);
    int width = right - left, height = bottom - top;
    MDICREATESTRUCTA mcs{};
    mcs.szClass = PICTURE_CLASS;
    mcs.szTitle = "";
    mcs.hOwner = static_cast<HINSTANCE>(app_instance);
    mcs.x = (client.right - width) / 2 - 1;
    mcs.y = (client.bottom - height) / 2 - 1;
    mcs.cx = width + 2;
    mcs.cy = height + 2;
    mcs.style = WS_BORDER;
    HWND w = reinterpret_cast<HWND>(
        SendMessageA(static_cast<HWND>(mdi_client_window), WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    if (!w) return;
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    boot_pictures.window = w;
    boot_pictures.shown_at = TickCount();
    int32_t wait = picture_wait(501);
    if (wait >= 0) {
        boot_pictures.next = picture_exists(502) ? 502 : 0;
        boot_pictures.wait = static_cast<uint32_t>(wait);
    }
}

static void step_picture() {
    boot_pictures.current += 1;
    picture_window_id = boot_pictures.current;
    InvalidateRect(static_cast<HWND>(boot_pictures.window), nullptr, FALSE);
    process_events(0x140);
    boot_pictures.shown_at = TickCount();
    int32_t wait = picture_wait(boot_pictures.next);
    if (wait >= 0) {
        boot_pictures.wait = static_cast<uint32_t>(wait);
        boot_pictures.next += 1;
        if (!picture_exists(boot_pictures.next)) boot_pictures.next = 0;
    } else {
        boot_pictures.next = 0;
        boot_pictures.wait = 0;
    }
}

void boot_picture_step_if_due() {
    if (!boot_pictures.window || !boot_pictures.wait || !boot_pictures.next) return;
    if (TickCount() - boot_pictures.shown_at > boot_pictures.wait) step_picture();
}

void close_boot_window() {
    if (!boot_pictures.window) return;
    SendMessageA(static_cast<HWND>(mdi_client_window), WM_MDIDESTROY, reinterpret_cast<WPARAM>(boot_pictures.window), 0);
    boot_pictures.window = nullptr;
    UnregisterClassA(PICTURE_CLASS, static_cast<HINSTANCE>(app_instance));
}

static Value p_test_wait_dlg() {
    boot_picture_step_if_due();
    return no_value;
}

// Between its readings of the tick count the wait sleeps; when clicks end
// it, it sleeps only until a mouse message arrives, and not after removing
// one (another may be pending).
static Value p_wait_boot_time(Value click_ends) {
    bool clicks_end = click_ends != nil && click_ends != no_value;
    FineTimer fine;
    while (boot_pictures.window && boot_pictures.wait) {
        bool clicked = false;
        while (TickCount() - boot_pictures.shown_at < boot_pictures.wait && !clicked) {
            uint32_t ms_left = ms_until_tick(boot_pictures.shown_at + boot_pictures.wait);
            if (!clicks_end) {
                pause_toward(ms_left);
                continue;
            }
            MSG msg;
            if (PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE) ||
                PeekMessageA(&msg, nullptr, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK, PM_REMOVE)) {
                clicked = msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK;
            } else if (uint32_t ms = sleep_allowance(ms_left)) {
                // Without MWMO_INPUTAVAILABLE: only messages that came after
                // the peeks wake it, not those left in the queue.
                MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_MOUSE | QS_POSTMESSAGE, 0);
            }
        }
        if (boot_pictures.next) step_picture();
        else boot_pictures.wait = 0;
    }
    return no_value;
}

void register_boot_primitives() {
    register_subr0("test-wait-dlg", p_test_wait_dlg);
    register_subr1("wait-boot-time", p_wait_boot_time);
}

}  // namespace tolvar
