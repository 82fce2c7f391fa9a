// The printer: every value in its human, data and display forms, written
// through output_char to the current output channel.
#pragma once

#include "core/value.h"

namespace tolvar {

enum PrintForm : int {
    PRINT_HUMAN = 0,    // princ: strings without quotes
    PRINT_DATA = 1,     // prin, write: readable again
    PRINT_DISPLAY = 2,  // display
};

void print_value(Value v, PrintForm form = PRINT_HUMAN);

}  // namespace tolvar
