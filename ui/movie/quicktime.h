// QuickTime at start-up and at the end: when the image asks for it, the
// call table (quicktime_calls.h) is filled from QuickTime for Windows
// (quicktime_library.h), its version checked and, failing that, its
// installer run and the check made again; when it is still missing, the
// movie engine of this program takes its place (engine/movie_engine.h).
// Only with the engine turned off (a test setting) does the QuickTime alert
// show and the program quit.
#pragma once

#include <cstdint>
#include <string>

#include "ui/movie/quicktime_calls.h"

namespace tolvar {

extern bool quicktime_present;

// The preferences' QuickTime bits: PREF 257 flag 0x10 asks for QuickTime;
// its second flag 0x02 asks for version 4.
constexpr uint8_t PREF_QUICKTIME = 0x10;
constexpr uint8_t SECOND_QUICKTIME_4 = 0x02;

// Whether the engine may take QuickTime's place: true unless the
// environment's TOLVAR_MOVIE_ENGINE is "off" (read_movie_settings_from_
// environment, called where the program reads its other test settings).
extern bool movie_engine_allowed;
void read_movie_settings_from_environment();

// When PREF 257 asks for QuickTime (flag 0x10): initialises it and checks
// its version; when it is missing, runs the installer beside the program
// and tries again; when it is still missing, starts the engine, or, with
// the engine off, shows the QuickTime alert and quits. Without the flag
// QuickTime counts as absent.
void start_quicktime_if_wanted(uint8_t flags, uint8_t second_flags, const std::string& program_path);
// The engine in the table, initialised, and quicktime_present set (for the
// runner and the tests).
void start_movie_engine();

// Terminates QuickTime and empties the table.
void shutdown_quicktime();

// Language error 62 with the result code as an integer.
[[noreturn]] void raise_qt_error(qt::OSErr code);
inline void check_qt_error(qt::OSErr code) {
    if (code != 0) raise_qt_error(code);
}

}  // namespace tolvar
