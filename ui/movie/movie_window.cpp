#include "ui/movie/movie_window.h"

#include "core/host.h"
#include "core/send.h"
#include "ui/events/window_procedure.h"
#include "ui/movie/movie_object.h"
#include "ui/movie/quicktime.h"
#include "ui/window/window_tree.h"

namespace tolvar {

bool register_movie_window_class() {
    HINSTANCE instance = static_cast<HINSTANCE>(app_instance);
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = movie_window_proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "IDDF_TOLVAR");
    wc.hCursor = nullptr;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = MOVIE_CLASS_NAME;
    return RegisterClassA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void unregister_movie_window_class() { UnregisterClassA(MOVIE_CLASS_NAME, static_cast<HINSTANCE>(app_instance)); }

namespace {

// The message as QuickTime's Windows glue takes it: with its time and the
// cursor's place when it was sent.
MSG message_record(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    MSG record{};
    record.hwnd = hwnd;
    record.message = message;
    record.wParam = wparam;
    record.lParam = lparam;
    record.time = static_cast<DWORD>(GetMessageTime());
    DWORD position = GetMessagePos();
    record.pt = POINT{LOWORD(position), HIWORD(position)};
    return record;
}

void offer_to_controller(MovieObject* m, const MSG& record) {
    if (m->offscreen_owner && !m->controller_shown && record.message == WM_PAINT) return;
    qt::EventRecord event{};
    quicktime.win_event_to_mac_event(&record, &event);
    quicktime.mc_is_player_event(m->controller, &event);
}

bool is_click(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK;
}

}  // namespace

LRESULT CALLBACK movie_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowObject* w = window_object_of_hwnd(hwnd);
    if (w && w->is_movie() && static_cast<MovieObject*>(w)->controller) {
        auto* m = static_cast<MovieObject*>(w);
        callback_entry(0, [&] {
            offer_to_controller(m, message_record(hwnd, message, wparam, lparam));
            return 0;
        });
        if (message == WM_PARENTNOTIFY && is_click(LOWORD(wparam))) {
            return common_window_proc(DefWindowProcA, hwnd, LOWORD(wparam), 0, lparam);
        }
    }
    // A view is no MDI child: the MDI default only for a system window, or
    // a window not attached yet that has the MDI child's style.
    bool mdi_child = w ? w->parent && w->parent == blotter_window
                       : (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
    return common_window_proc(mdi_child ? DefMDIChildProcA : DefWindowProcA, hwnd, message, wparam, lparam);
}

}  // namespace tolvar
