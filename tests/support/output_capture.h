// Catching what the printer writes, in native tests.
#pragma once

#include <string>

#include "core/channels.h"
#include "core/frames.h"
#include "core/printer.h"

namespace tolvar::test {

inline std::string captured;

inline int32_t capture_char(uint8_t c, uint32_t) {
    captured.push_back(static_cast<char>(c));
    return c;
}

// Points the output channel at `captured` (emptied) for the length of a
// scope.
class Capture {
public:
    Capture() {
        captured.clear();
        output_function = capture_char;
        output_target = 0;
        output_state = nil;
        frame_.link();
    }

private:
    OutputFrame frame_;
};

inline std::string printed(Value v, PrintForm form = PRINT_DISPLAY) {
    Capture capture;
    print_value(v, form);
    return captured;
}

}  // namespace tolvar::test
