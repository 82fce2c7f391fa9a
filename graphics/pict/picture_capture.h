// Pictures captured from pixels: a rect of a device context or of an
// offscreen as a packed DIB in a handle, or as PICT data written from it.
#pragma once

#include <windows.h>

#include "core/handles.h"

namespace tolvar {

class OffscreenWorld;

// A new handle holding the rect's pixels, or 0 when nothing could be
// captured. From an offscreen with a colour table of its own, its pixels
// straight (the rect clipped to them): its header and the colours its bit
// count indexes (2, 16 or 256; none above 8 bits), then the rect's rows
// bottom-up; from any other offscreen, or the current port's DC when
// there is none, what capture_dc_rect gives. With convert,
// the DIB is replaced by a picture written from it (pict_writer.h).
Handle capture_picture_handle(OffscreenWorld* offscreen, RECT rect, bool convert);

// The rect of the DC as a global packed DIB (capture_dib); null for an
// empty rect or a failure.
HGLOBAL capture_dc_rect(HDC dc, RECT rect);

// A bitmap compatible with the display holding the rect of the DC, the
// rect cut to the DC's surface: a memory DC's bitmap, else the device's
// HORZRES by VERTRES. Null when nothing is left of it or the bitmap cannot
// be made.
HBITMAP copy_dc_rect_to_bitmap(HDC dc, RECT rect);

}  // namespace tolvar
