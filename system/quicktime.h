// QuickTime for Windows, loaded at run time when the image asks for it.
#pragma once

#include <cstdint>
#include <string>

namespace tolvar {

extern bool quicktime_present;

// When PREF 257 asks for QuickTime (flag 0x10): initialises it and checks
// its version; when it is missing, runs the installer beside the program
// and tries again; when it is still missing, shows the QuickTime alert and
// quits.
void start_quicktime_if_wanted(uint8_t flags, uint8_t second_flags, const std::string& program_path);

void shutdown_quicktime();

}  // namespace tolvar
