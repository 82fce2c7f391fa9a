// The window tree: one root (whose native window is the MDI client), one
// blotter under it (the desktop), the system windows under the blotter and
// the views under them. A child list runs front to back from first_child
// through next_sibling.
#pragma once

#include "ui/window/window_object.h"

namespace tolvar {

// Null until opened. While set, the root keeps every window of the tree
// alive: it is a root of the collector.
extern WindowObject* root_window;
extern WindowObject* blotter_window;

// The root, the blotter and the system windows.
bool window_is_system_level(const WindowObject* w);

}  // namespace tolvar
