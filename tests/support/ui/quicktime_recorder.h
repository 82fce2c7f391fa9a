// A recorder over the QuickTime call table: while it lives, every call
// through the table is logged in order (the entry's name and its
// arguments as text) and then made to the table it found; a test may
// have the k-th call of an entry answer a code instead of being made.
//
// Arguments as text: numbers as numbers; references and handles as #n,
// numbered in the order the recorder first sees them (0 for null; label()
// gives a reference's); rects given to QuickTime as (top left bottom
// right); a time record as {value scale}; a colour as {red green blue};
// counted strings as their text; events by their kind; what QuickTime
// writes into as &; a bits procedure as proc. QuickTime's handles are
// references. The controller's
// actions show their parameter by action: a rect, a time record, a
// number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/movie/quicktime_calls.h"

namespace tolvar::test {

class QuickTimeRecorder {
public:
    QuickTimeRecorder();
    ~QuickTimeRecorder();
    QuickTimeRecorder(const QuickTimeRecorder&) = delete;
    QuickTimeRecorder& operator=(const QuickTimeRecorder&) = delete;

    // The calls since the last take, each "name arguments...", and emptied.
    std::vector<std::string> take();
    // Only the names, separated by spaces, and emptied.
    std::string take_names();
    // The k-th call from now (1 for the next) of the entry is not made: it
    // answers the code when its result is a code, 0 or null otherwise, and
    // the next get_movies_error and the next mem_error answer the code.
    void fail(const std::string& entry, int k, int code);
    // The label of a reference as the log writes it.
    std::string label(const void* reference);
};

}  // namespace tolvar::test
