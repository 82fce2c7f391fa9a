#include "graphics/clipping.h"

#include <algorithm>

#include "core/current_object.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/modules.h"
#include "graphics/window_class.h"
#include "library/classes.h"

namespace tolvar {

void clip_port_reset() {
    if (current_port.dc) SelectClipRgn(current_port.dc, nullptr);
}

// LPtoDP of the corners. In the mapping the ports set up themselves (text
// mapping, no world transform, no mirroring) a point moves from the window
// origin to the viewport origin, which the DC answers without a call into
// GDI; any other mapping is left to GDI.
static void logical_to_device(HDC dc, POINT (&corners)[2]) {
    if (GetMapMode(dc) != MM_TEXT || GetGraphicsMode(dc) != GM_COMPATIBLE || GetLayout(dc) != 0) {
        LPtoDP(dc, corners, 2);
        return;
    }
    POINT window, viewport;
    GetWindowOrgEx(dc, &window);
    GetViewportOrgEx(dc, &viewport);
    for (POINT& p : corners) {
        p.x += viewport.x - window.x;
        p.y += viewport.y - window.y;
    }
}

// SelectClipRgn copies the region: one region serves every rect clip, made
// at the first and freed with the process. Its corners are ordered as
// CreateRectRgn orders them.
void ClipRect(const RECT& r) {
    static HRGN rect_region = CreateRectRgn(0, 0, 0, 0);
    HDC dc = current_port.dc;
    if (!dc) return;
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    logical_to_device(dc, corners);
    SetRectRgn(rect_region, std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
               std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y));
    SelectClipRgn(dc, rect_region);
}

void clip_port_intersect_rect(const RECT& r) {
    if (current_port.dc) IntersectClipRect(current_port.dc, r.left, r.top, r.right, r.bottom);
}

void SetClip(HRGN region) {
    HDC dc = current_port.dc;
    if (!dc) return;
    OffsetRgn(region, current_port.origin_h, current_port.origin_v);
    SelectClipRgn(dc, region);
    OffsetRgn(region, -current_port.origin_h, -current_port.origin_v);
}

SavedClip::SavedClip(HDC dc) : dc_(dc) {
    if (!dc_) return;
    saved_ = CreateRectRgn(0, 0, 0, 0);
    had_clip_ = GetClipRgn(dc_, saved_) == 1;
}

SavedClip::~SavedClip() {
    if (!dc_) return;
    SelectClipRgn(dc_, had_clip_ ? saved_ : nullptr);
    DeleteObject(saved_);
}

static Value m_clip_rect(Value rect) {
    port_of(self);
    ClipRect(rect_from_value(rect));
    return no_value;
}

void clipping_module_init() {
    if (Value window = window_class(); window != nil) register_method1(window, "clip-rect", m_clip_rect);
}

}  // namespace tolvar
