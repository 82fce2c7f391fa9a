// Region dragging, driven step by step by the image: drag-setup starts a
// drag of a region over the window W of self and answers a drag-info
// value, drag-action follows each new mouse point, drag-terminate ends it
// and answers the offset the region moved, or nil when the mouse left the
// slop rect. The look is a gray outline drawn in exclusive-or, or a
// picture of the dragged area carried over a saved copy of what lies
// behind it (an image drag).
//
// A point is held inside the limit rect and moves only along the axis
// asked for (1 horizontal, 2 vertical); outside the slop rect the drag
// holds the outside marker (the outline gone, the picture back at its
// start place) until the mouse comes back.
//
// The drag owns the region from setup on (the region registry marks it
// held) and deletes it at the end; the record and its offscreens live
// until drag-terminate, which frees them and zeroes the value's address.
// A drag never terminated keeps them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"

namespace tolvar {

class OffscreenWorld;
class WindowObject;

struct DragRecord {
    HRGN region;                 // in W's coordinates
    POINT start_point;           // the mouse at setup, in W's coordinates
    RECT limit_rect;             // what the mouse point is held in
    RECT slop_rect;              // outside it the drag counts as cancelled
    uint8_t image;               // 0: outline; 1: picture
    WindowObject* dragged_view;  // whose picture is dragged; during setup only
    uint32_t transfer_mode;      // of the picture; 36 through its mask
    int16_t axis;                // 1 horizontal only, 2 vertical only
    RECT start_image_rect;       // the region's box at setup
    OffscreenWorld* image_offscreen;
    OffscreenWorld* background_offscreen;
    RECT image_frame;            // the start image rect moved to (0, 0)
    RECT current_image_rect;     // where the picture is now
    POINT last_point;            // the last point applied, or the outside marker
    DragRecord* next_live;
};

// The live drag of a drag-info value; error 2 with the value for any other
// value, a terminated one included.
DragRecord* drag_argument(Value drag_info);

// The body of drag-setup: W and the dragged view are the language objects
// of self and of the view argument (nil for none), looked up again after
// the language code that setup runs. The region must be a live region no
// drag holds. However setup ends, nothing is left held but what the
// answered drag owns: on an error or a throw the region is the image's
// again as it was, the port is given back and a dragged view it hid is
// shown.
DragRecord* drag_setup_run(Value window, Value region, POINT start, bool image, bool slop_is_limit, Value view,
                           uint32_t mode, int16_t axis);
void drag_action_run(WindowObject* w, DragRecord* drag, POINT p);
// Ends the drag and frees it; true with the offset moved (in offset) when
// the point lies in the slop rect.
bool drag_terminate_run(WindowObject* w, DragRecord* drag, POINT p, POINT& offset);

}  // namespace tolvar
