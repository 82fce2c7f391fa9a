// Destruction: a window leaves the tree and is freed. It happens when its
// native window is being destroyed (WM_DESTROY sends destroy to the
// language object) or when the image sends destroy itself; the native
// window is never destroyed here: Windows destroys it when a close goes
// through, or with its parent.
//
// Everything that names the window forgets it: its own offscreen chain
// goes first, then the focus, the drag and the capture; its children are
// destroyed front to back; then it is unlinked, and the globals of the
// tree (root, blotter, focus, capture, drag, the window under the mouse,
// the click window, the list of opened roots), the blotter's modal window
// (every MDI child enabled again) and the records of the current port are
// cleared where they name it. The language object is then an unopened
// object again, and the storage is freed when the walks of the tree that
// may hold it have ended (TreeWalk).
#pragma once

#include <windows.h>

#include "core/value.h"

namespace tolvar {

class WindowObject;

// WM_DESTROY of a native window attached to w: destroy sent to its
// language object; a window that is still attached afterwards (an image's
// destroy that did not reach obj-window's) is destroyed natively.
void answer_native_destruction(HWND hwnd, WindowObject* w);

// destroy.
void register_window_destroy_methods(Value window_class);

}  // namespace tolvar
