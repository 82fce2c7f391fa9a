#include "ui/events/window_procedure.h"

#include "core/eval.h"
#include "core/send.h"
#include "graphics/private_messages.h"
#include "ui/events/painting.h"
#include "ui/events/window_messages.h"
#include "ui/window/activation.h"
#include "ui/window/show_hide.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_destroy.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"
#include "ui/window/z_order.h"

namespace tolvar {

namespace {

// The window procedure's rows; a send may destroy the window, so each row
// that goes on after one finds the window again from its native window.
// A view moved, changed size or frame: the places of the views are read
// again (a system window's own moves leave them where they are).
void note_geometry_change(const WindowObject* w, const WINDOWPOS* pos) {
    constexpr UINT unmoved = SWP_NOMOVE | SWP_NOSIZE;
    if ((pos->flags & unmoved) == unmoved && !(pos->flags & SWP_FRAMECHANGED)) return;
    if (!w || !window_is_system_level(w)) native_geometry_changed();
}

LRESULT dispatch_window_message(WNDPROC default_proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowObject* w = window_object_of_hwnd(hwnd);
    if (message == WM_WINDOWPOSCHANGED) note_geometry_change(w, reinterpret_cast<const WINDOWPOS*>(lparam));
    if (!w) return default_processing(default_proc, hwnd, message, wparam, lparam);
    switch (message) {
    case WM_SIZE:
        if (wparam == SIZE_MINIMIZED) break;
        GetClientRect(hwnd, &w->bounds);
        w->frame_rect = w->view_rect = w->bounds;
        tell(w, wsym.size_update, make_fixnum(w->previous_rect.right - w->previous_rect.left),
             make_fixnum(w->previous_rect.bottom - w->previous_rect.top));
        if ((w = window_object_of_hwnd(hwnd))) w->previous_rect = w->bounds;
        break;
    case WM_DESTROY:
        if (w != blotter_window) answer_native_destruction(hwnd, w);
        break;
    case WM_PAINT:
        // Views are painted by their system window.
        if (window_is_system_window(w)) w->handle_paint();
        else validate_paint(hwnd);
        return 0;
    case WM_CLOSE:
        if (close_message_keeps_window(w)) return 1;
        break;
    case WM_ERASEBKGND:
        // The painting erases.
        return 0;
    case WM_PARENTNOTIFY:
        // Native windows below a system window that paint themselves are
        // given back what its paints draw over.
        if (window_is_system_window(w) && (LOWORD(wparam) == WM_CREATE || LOWORD(wparam) == WM_DESTROY)) {
            note_native_descendant(w, LOWORD(wparam), reinterpret_cast<HWND>(lparam));
        }
        break;
    case WM_CHILDACTIVATE:
        // A windoid never becomes the active MDI child.
        if (w->floating) return 0;
        break;
    case WM_WINDOWPOSCHANGING: {
        WindowObject* parent = w->parent;
        if (w->floating || !parent || parent->modal_window == w) break;
        if (parent == blotter_window) sync_blotter_children();
        // A normal system window never rises above the windoids.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
        WindowObject* windoid = window_last_windoid(parent);
        if (windoid && !(pos->flags & SWP_NOZORDER) && pos->hwndInsertAfter == HWND_TOP) {
            pos->hwndInsertAfter = windoid->hwnd;
        }
        break;
    }
    case WM_WINDOWPOSCHANGED:
        if (window_is_system_window(w)) sync_blotter_children();
        break;
    case WM_NCACTIVATE: {
        LRESULT r = default_processing(default_proc, hwnd, message, wparam, lparam);
        // Windows has its answer whatever the deactivation does.
        try {
            if ((w = window_object_of_hwnd(hwnd)) && window_is_system_window(w)) {
                // Activation waits until the blotter's list follows the
                // new z-order; deactivation happens at once.
                if (wparam) PostMessageA(hwnd, WM_ACTIVATE_TREE, wparam, lparam);
                else if (!w->floating && activation_enabled) deactivate_window_tree(w);
            }
        } catch (...) {
            defer_current_exception();
        }
        return r;
    }
    case WM_ACTIVATE_TREE:
        sync_blotter_children();
        if (!w->floating && activation_enabled && blotter_window && w == window_front_child(blotter_window)) {
            activate_window_tree(w);
        }
        return 0;
    case WM_QUERYENDSESSION:
        return 1;
    case WM_GETMINMAXINFO:
        return size_limits_message(default_proc, hwnd, wparam, lparam);
    case WM_CHAR:
        return character_message(default_proc, hwnd, wparam, lparam);
    case WM_COMMAND:
        return command_message(default_proc, hwnd, wparam, lparam);
    case WM_HSCROLL:
    case WM_VSCROLL:
        return scroll_bar_message(hwnd, message, wparam, lparam);
    case WM_MOUSEMOVE:
    case WM_SYNTHETIC_MOUSE_MOVE:
        return mouse_move_message(hwnd, message, lparam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        return mouse_press_message(default_proc, hwnd, message, wparam, lparam);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        return mouse_release_message(default_proc, hwnd, message, wparam, lparam);
    case WM_MOUSEWHEEL:
        return wheel_message(hwnd, wparam);
    default:
        break;
    }
    return default_processing(default_proc, hwnd, message, wparam, lparam);
}

}  // namespace

LRESULT common_window_proc(WNDPROC default_proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // A window destroyed by what a message runs stays readable to the end.
    TreeWalk walk;
    LRESULT r =
        callback_entry<LRESULT>(0, [&] { return dispatch_window_message(default_proc, hwnd, message, wparam, lparam); });
    // Its properties go with the native window.
    if (message == WM_NCDESTROY) forget_native_window(hwnd);
    return r;
}

LRESULT CALLBACK blotter_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return common_window_proc(DefMDIChildProcA, hwnd, message, wparam, lparam);
}

// A view's default is the plain one; an MDI child's, or a window not
// attached yet (created by WM_MDICREATE or CreateWindowExA), the MDI one
// only when it is an MDI child.
LRESULT CALLBACK tree_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowObject* w = window_object_of_hwnd(hwnd);
    bool mdi_child = w ? window_is_system_window(w) : (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
    return common_window_proc(mdi_child ? DefMDIChildProcA : DefWindowProcA, hwnd, message, wparam, lparam);
}

}  // namespace tolvar
