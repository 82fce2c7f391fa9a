#include "core/memory.h"

#include "graphics/cursors.h"

namespace tolvar {

void collect_garbage(int) { show_watch_cursor(); }

uint32_t instance_body_size(const uint8_t*) { return 0; }

}  // namespace tolvar
