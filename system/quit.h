// The way out of the program, and the user-interface language of its alerts.
#pragma once

#include <cstdint>

namespace tolvar {

// 0 English, 1 French, 2 Spanish; every built-in alert is base + language.
extern int16_t language;

// Posts the quit message and pumps until the pump meets it and ends the
// process. Returns only when a test has replaced the process exit by a
// function that returns.
void quit_now();

// The orderly shut-down; does not return (see quit_now).
void quit();

}  // namespace tolvar
