// The language class obj-window, on which the graphics modules register
// their drawing methods. The window layer makes it before them.
#pragma once

#include "core/value.h"

namespace tolvar {

// The value of obj-window; error 2 with the symbol when it is no class.
Value window_class();

}  // namespace tolvar
