/*
 * Paints a picture resource, looked up again by its id at each paint, scaled to the client area of
 * an MDI child window. The window procedure answers painting, erasing and size limits itself and
 * leaves other messages to the MDI default. Exceptions pass from the painting code to the
 * procedure, which stores them.
 */
#include "graphics/pict/picture_window.h"

#include "core/errors.h"
#include "core/send.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/pict/draw_picture.h"
#include "system/resource_manager.h"

namespace tolvar {

int16_t picture_window_id = 501;

static void paint_picture(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    try {
        if (Handle picture = GetResource(make_res_type("PICT"), picture_window_id); picture && dc) {
            GraphicObject painter;
            // Declared after the painter, so it is destroyed first, while the painter it points to
            // still exists.
            PortOnDc port(&painter, dc);
            DrawPicture(picture, &client);
        }
    } catch (...) {
        // BeginPaint needs its EndPaint on the throwing path too.
        EndPaint(window, &ps);
        throw;
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK picture_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Nothing but a return may leave toward Windows: a throw is kept for
    // the message pump to throw again.
    try {
        switch (message) {
        case WM_PAINT: paint_picture(window); return 0;
        case WM_ERASEBKGND: return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            info->ptMinTrackSize = POINT{0, 0};
            info->ptMaxTrackSize = POINT{10000, 10000};
            return 0;
        }
        default: return DefMDIChildProcA(window, message, wparam, lparam);
        }
    } catch (...) {
        defer_current_exception();
    }
    return 0;
}

}  // namespace tolvar
