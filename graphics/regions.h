// Region values: plain pointer values (kind 0) holding a GDI region that
// the run-time made. A region belongs to the image: the collector never
// frees it; it lives until disposergn, or the end of a drag it was handed
// to.
//
// The run-time keeps the set of the regions it made and has not deleted.
// A value is taken as a region only when it holds one of them: Windows
// reuses handle numbers, so a stale handle could name any object made
// since (a font, a pen). Disposing deletes the region and zeroes the
// value's address, so that every reference to it sees it gone. Only
// dispose_region deletes a region of the set.
//
// A region handed to a drag is held by it until the drag ends and deletes
// it: meanwhile disposergn refuses it, and so does a second drag.
#pragma once

#include <windows.h>

#include "core/value.h"

namespace tolvar {

// A new region value holding the region, which joins the set (a null
// region, a failed creation, gives a value that holds none).
Value make_region_value(HRGN region);
// The region a region value holds; error 2 with the value when it holds
// no live region made here.
HRGN region_from_value(Value region);
// Deletes the region of the value and zeroes its address; error 2 as
// region_from_value, and for a region a drag holds.
void dispose_region_value(Value region);
// Deletes a region of the set (a region handed to a drag, at its end),
// held or not.
void dispose_region(HRGN region);
// The region of the value, marked held by a drag; error 2 with the value
// when it holds no live region or one already held.
HRGN hold_region(Value region);
// The mark taken off again (a drag that could not start).
void release_region(HRGN region);
bool region_is_held(HRGN region);

// True when the region equals the empty region.
bool region_is_empty(HRGN region);
RECT region_bounds(HRGN region);
void set_rect_region(HRGN region, const RECT& r);

// The sixteen region primitives, in their order (the regions module of
// the window system registers them before its drag methods).
void register_region_primitives();

}  // namespace tolvar
