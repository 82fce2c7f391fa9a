// Clipping of the current port: QuickDraw's ClipRect and SetClip over GDI
// clip regions, which are in device coordinates. prepare_port_dc and
// release_port_dc remove any clip.
#pragma once

#include <windows.h>

namespace tolvar {

// No clip on the current DC.
void clip_port_reset();
// The clip becomes the rect, in the port's coordinates.
void ClipRect(const RECT& r);
// Narrows the clip to the rect, in the port's coordinates.
void clip_port_intersect_rect(const RECT& r);
// The clip becomes the region, in the port's coordinates; the caller keeps
// the region.
void SetClip(HRGN region);

// A DC's clip for the life of a scope: saved, then put back however the
// scope ends (none for a null DC).
class SavedClip {
public:
    explicit SavedClip(HDC dc);
    ~SavedClip();
    SavedClip(const SavedClip&) = delete;
    SavedClip& operator=(const SavedClip&) = delete;

private:
    HDC dc_;
    HRGN saved_ = nullptr;
    bool had_clip_ = false;
};

}  // namespace tolvar
