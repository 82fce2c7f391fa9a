// The engine's ports, offscreen worlds, QuickDraw calls, events and
// pictures, and the one way its drawing reaches a port's pixels. A port's
// bottleneck record, when one is installed whose bits procedure is not the
// standard one, has every pixel map of a picture drawn there handed to
// that procedure, which StdBits draws.
#pragma once

#include <windows.h>

#include "ui/movie/engine/engine_objects.h"

namespace tolvar::engine {

// Runs f with a DC on the port's pixels (a window's own DC, taken and
// given back, or a world's), clipped to the port's clip rect; nothing for
// the port without window or world.
template <typename F>
void with_port_dc(EnginePort* port, F f) {
    if (!port) return;
    HDC dc = port->dc;
    bool taken = false;
    if (!dc && port->window && IsWindow(port->window)) {
        dc = GetDC(port->window);
        taken = dc != nullptr;
    }
    if (!dc) return;
    int saved = SaveDC(dc);
    if (port->clipped) IntersectClipRect(dc, port->clip.left, port->clip.top, port->clip.right, port->clip.bottom);
    f(dc);
    RestoreDC(dc, saved);
    if (taken) ReleaseDC(port->window, dc);
}

// A new picture of the frame (its PICT made by the program's writer, in a
// handle of the engine's); null when memory fails.
qt::PicHandle make_frame_picture(const Frame& frame);

// The entries of the groups 0x1C (worlds), 0x1D (Windows) and 0x1E
// (QuickDraw), and the start and end of the ports.
void fill_graphics_entries(qt::Calls& calls);
void open_ports();
void close_ports();

}  // namespace tolvar::engine
