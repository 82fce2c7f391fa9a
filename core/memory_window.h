// The memory window's primitives: update-memory, paint-memory, find-zone
// and setup-memory-window, registered by the memory zones' module.
#pragma once

namespace tolvar {

void register_memory_window_primitives();

}  // namespace tolvar
