// Start-menu program groups and shortcuts, and launching other programs.
#pragma once

#include <string>

namespace tolvar {

// The Programs folder of the Start menu, or "" when the shell has none.
std::string programs_folder();

// add-program-group, add-program-item and resolve-alias-file.
void register_shell_link_primitives();
// launch-application, application-running?, then show-application,
// find-application-pathname and resolve-alias (which answer a fixed value).
void register_launch_primitives();

}  // namespace tolvar
