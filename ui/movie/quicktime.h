// QuickTime for Windows, loaded at run time when the image asks for it.
#pragma once

#include <cstdint>
#include <string>

namespace tolvar {

extern bool quicktime_present;

// The preferences' QuickTime bits: PREF 257 flag 0x10 asks for QuickTime;
// its second flag 0x02 asks for version 4.
constexpr uint8_t PREF_QUICKTIME = 0x10;
constexpr uint8_t SECOND_QUICKTIME_4 = 0x02;

// When PREF 257 asks for QuickTime (flag 0x10): initialises it and checks
// its version; when it is missing, runs the installer beside the program
// and tries again; when it is still missing, shows the QuickTime alert and
// quits.
void start_quicktime_if_wanted(uint8_t flags, uint8_t second_flags, const std::string& program_path);

void shutdown_quicktime();

}  // namespace tolvar
