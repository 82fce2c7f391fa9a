// The current drawing port over a Windows device context.
#pragma once

namespace tolvar {

// Gives back the device context the current port took itself, if any.
void release_current_port();

}  // namespace tolvar
