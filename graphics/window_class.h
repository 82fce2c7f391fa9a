// The language class obj-window, on which the graphics modules register
// their drawing methods. The window system makes it before them.
#pragma once

#include "core/value.h"

namespace tolvar {

// The class obj-window; nil when the window system has not made it (a boot
// without it, as the graphics layer's own tests boot).
Value window_class();

}  // namespace tolvar
