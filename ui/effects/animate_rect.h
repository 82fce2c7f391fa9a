// animate-rect: the picture of a rect of a view (or of another view)
// carried along a path of points at a given pace, what lies behind it
// restored as it goes, optionally through a transparency mask, and
// stopped early by a click when asked. The program stays in its own loop
// until it ends: no message is dispatched meanwhile, and the button
// messages it takes while stop is not nil are dropped.
#pragma once

#include "core/value.h"

namespace tolvar {

void register_animate_rect_method(Value window_class);

}  // namespace tolvar
