#include "graphics/current_port.h"

namespace tolvar {

// No port takes a device context of its own yet.
void release_current_port() {}

}  // namespace tolvar
