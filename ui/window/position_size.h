// Position and size of a window: read, changed (the native window moved
// or resized, what must be redrawn invalidated), and the obj-window
// methods over them. The fields of the window rect follow when the native
// window reports its new size (WM_SIZE, the window procedure).
#pragma once

#include "core/value.h"

namespace tolvar {

void register_position_size_methods(Value window_class);

}  // namespace tolvar
