#include "ui/events/painting.h"

namespace tolvar {

void render_offscreen_updates(WindowObject*) {}

void redraw_window_rect(WindowObject*, const RECT&, bool, WindowObject*) {}

}  // namespace tolvar
