// The internal-error alert: the last resort for errors no handler object
// takes and for internal inconsistencies.
#pragma once

namespace tolvar {

// Shows alert 5500 + language with the formatted message as ^0 (at most 255
// characters); Details shows it in alert 6100 + language; Quit quits, OK
// returns to the caller.
void internal_error_alert(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tolvar
