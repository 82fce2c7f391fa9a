#include "ui/events/frame_window.h"

#include <windows.h>
#include <mmsystem.h>

#include <utility>

#include "core/eval.h"
#include "core/host.h"
#include "core/send.h"
#include "core/symbols.h"
#include "graphics/colours.h"
#include "graphics/cursors.h"
#include "graphics/geometry.h"
#include "graphics/private_messages.h"
#include "system/sound_playback.h"
#include "ui/events/menu_commands.h"
#include "ui/events/window_procedure.h"
#include "ui/movie/movie_window.h"
#include "ui/window/show_hide.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

bool language_ready = false;
bool black_client_until_first_window = false;

static WNDPROC previous_client_proc = nullptr;

constexpr UINT MDI_FIRST_CHILD = 30000;

// The blotter fills the MDI client: it takes the client's size.
static void blotter_takes_client_size(HWND client) {
    WindowObject* b = blotter_window;
    GetClientRect(client, &b->bounds);
    b->frame_rect = b->view_rect = b->bounds;
    send_to_object_protected(b->language_object, wsym.size_update,
                             make_fixnum(b->previous_rect.right - b->previous_rect.left),
                             make_fixnum(b->previous_rect.bottom - b->previous_rect.top));
    if (blotter_window == b) b->previous_rect = b->bounds;
}

// The desktop's look: black until the blotter is opened, then the colour
// of the blotter while it is shown; false leaves the client's own.
static bool erase_client_background(HWND client, HDC dc) {
    HBRUSH brush = nullptr;
    if (black_client_until_first_window) {
        brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    } else if (blotter_window && blotter_window->visible) {
        brush = CreateSolidBrush(rgb_high_bytes(blotter_window->color));
    } else {
        return false;
    }
    RECT r;
    GetClientRect(client, &r);
    int previous_mode = SetROP2(dc, R2_COPYPEN);
    FillRect(dc, &r, brush);
    SetROP2(dc, previous_mode);
    if (!black_client_until_first_window) DeleteObject(brush);
    return true;
}

static LRESULT CALLBACK mdi_client_proc(HWND client, UINT message, WPARAM wparam, LPARAM lparam) {
    try {
        switch (message) {
        case WM_ERASEBKGND:
            if (erase_client_background(client, reinterpret_cast<HDC>(wparam))) return 0;
            break;
        // The client carries the root's object: its mouse messages are the
        // window tree's.
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return common_window_proc(previous_client_proc, client, message, wparam, lparam);
        default:
            break;
        }
        if (message == WM_SIZE && wparam != SIZE_MINIMIZED && blotter_window) blotter_takes_client_size(client);
        return CallWindowProcA(previous_client_proc, client, message, wparam, lparam);
    } catch (...) {
        defer_current_exception();
        return 0;
    }
}

static void create_mdi_client(HWND frame) {
    CLIENTCREATESTRUCT ccs{};
    ccs.hWindowMenu = nullptr;
    ccs.idFirstChild = MDI_FIRST_CHILD;
    HWND client = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES,
                                  0, 0, 0, 0, frame, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(MDI_FIRST_CHILD)),
                                  static_cast<HINSTANCE>(app_instance), &ccs);
    mdi_client_window = client;
    if (client) {
        previous_client_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(client, GWLP_WNDPROC));
        SetWindowLongPtrA(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(mdi_client_proc));
    }
}

static void destroy_mdi_children() {
    HWND client = static_cast<HWND>(mdi_client_window);
    if (!client) return;
    ShowWindow(client, SW_HIDE);
    for (;;) {
        HWND child = GetWindow(client, GW_CHILD);
        while (child && GetWindow(child, GW_OWNER)) child = GetWindow(child, GW_HWNDNEXT);
        if (!child) break;
        SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    }
}

// The frame's close box, once the image runs: refused while a quit runs;
// else the modal window is closed first (unless it is answering a close
// already), then the image's do-quit decides: no value keeps the frame,
// which the quit itself destroys.
static bool frame_close_refused() {
    if (is_true_value(symbol_global_value(define_global("InQuit?", nil)))) return true;
    WindowObject* modal = blotter_window ? blotter_window->modal_window : nullptr;
    if (modal && !close_in_progress(modal)) modal->close();
    return send_to_object_protected(no_current_object, define_global("do-quit", no_value)) == no_value;
}

// Logging off or shutting down asks the MDI children that have no owner,
// front to back, and stops at the first refusal.
static LRESULT ask_children_end_session(WPARAM wparam, LPARAM lparam) {
    HWND client = static_cast<HWND>(mdi_client_window);
    if (!client) return 1;
    for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!GetWindow(h, GW_OWNER) && !SendMessageA(h, WM_QUERYENDSESSION, wparam, lparam)) return 0;
    }
    return 1;
}

// A list of four integers.
static bool is_integer_rect(Value v) {
    for (int i = 0; i < 4; ++i, v = cdr(v)) {
        if (!is_pair(v) || !is_fixnum(car(v))) return false;
    }
    return v == nil;
}

// The frame's tracking limits are the blotter's grow-rect-limits, taken as
// outer sizes: (min-width min-height max-width max-height).
static void blotter_track_limits(MINMAXINFO* info) {
    if (!blotter_window) return;
    Value limits =
        send_to_object_protected(blotter_window->language_object, define_global("grow-rect-limits", no_value));
    if (!is_integer_rect(limits)) return;
    RECT r = rect_from_value(limits);
    info->ptMinTrackSize = POINT{r.left, r.top};
    info->ptMaxTrackSize = POINT{r.right, r.bottom};
}

// No exception may leave toward Windows: what a message throws is thrown
// again by the pump after the dispatch, as in the windows of the tree.
static LRESULT CALLBACK frame_window_proc(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
    try {
        HWND client = static_cast<HWND>(mdi_client_window);
        switch (message) {
        case WM_CREATE:
            create_mdi_client(frame);
            break;
        case WM_DESTROY:
            stop_sound_playback();
            destroy_mdi_children();
            mdi_client_window = nullptr;
            client = nullptr;
            PostQuitMessage(0);
            break;
        case WM_CLOSE:
            if (language_ready && frame_close_refused()) return 1;
            break;
        case WM_QUERYENDSESSION:
            return ask_children_end_session(wparam, lparam);
        case WM_GETMINMAXINFO:
            blotter_track_limits(reinterpret_cast<MINMAXINFO*>(lparam));
            break;
        case WM_ERASEBKGND:
            return 0;
        case WM_COMMAND:
            if (dispatch_menu_command(LOWORD(wparam))) return 0;
            break;
        case WM_INITMENUPOPUP:
            if (HIWORD(lparam) == 0) send_menu_update(reinterpret_cast<HMENU>(wparam));
            break;
        case WM_RESTORE_CURSOR:
            end_watch_cursor();
            return 0;
        case MM_WOM_DONE:
            stop_sound_playback();
            break;
        default:
            break;
        }
        return DefFrameProcA(frame, client, message, wparam, lparam);
    } catch (...) {
        defer_current_exception();
        return 0;
    }
}

bool register_frame_class() {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = frame_window_proc;
    wc.hInstance = static_cast<HINSTANCE>(app_instance);
    wc.hIcon = LoadIconA(static_cast<HINSTANCE>(app_instance), "IDDF_TOLVAR");
    wc.hCursor = nullptr;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_DESKTOP + 1);
    wc.lpszClassName = FRAME_CLASS_NAME;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void unregister_frame_class() { UnregisterClassA(FRAME_CLASS_NAME, static_cast<HINSTANCE>(app_instance)); }

bool register_window_classes() {
    HINSTANCE instance = static_cast<HINSTANCE>(app_instance);
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "IDDF_TOLVAR");
    wc.hCursor = nullptr;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    bool registered = true;
    const std::pair<const char*, WNDPROC> classes[] = {{BLOTTER_CLASS_NAME, blotter_window_proc},
                                                       {WINDOW_CLASS_NAME, tree_window_proc}};
    for (const auto& [name, procedure] : classes) {
        wc.lpszClassName = name;
        wc.lpfnWndProc = procedure;
        if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) registered = false;
    }
    return registered;
}

void unregister_window_classes() {
    UnregisterClassA(BLOTTER_CLASS_NAME, static_cast<HINSTANCE>(app_instance));
    UnregisterClassA(WINDOW_CLASS_NAME, static_cast<HINSTANCE>(app_instance));
    unregister_movie_window_class();
}

}  // namespace tolvar
