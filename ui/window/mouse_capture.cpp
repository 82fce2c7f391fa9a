#include "ui/window/mouse_capture.h"

#include <windows.h>

namespace tolvar {

void end_mouse_press() {
    if (GetCapture()) ReleaseCapture();
}

}  // namespace tolvar
