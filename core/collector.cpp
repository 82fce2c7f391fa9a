#include "core/memory.h"

#include "graphics/cursors.h"

namespace tolvar {

void collect_garbage(int) { show_watch_cursor(); }


}  // namespace tolvar
