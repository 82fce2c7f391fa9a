// Printing a text: laid out again at the width of the body rect the
// image's init-header gives, cut into pages of the height print-header
// leaves, each page drawn on the printer between print-header and
// print-footer, finalize-print after the last. A page ends early before a
// line that follows an ETX, and before a block of keep-together runs
// (style bit 0x400) that the page end would cut, unless the block starts
// on the page's first line; a line taller than the body is printed alone.
//
// On every exit, a throw out of a hook included, the text is laid out at
// its own width again with its scroll as it was, and the port, the DC and
// the events-off depth are as before (PrintingWindow).
#pragma once

#include <cstdint>

#include "core/value.h"
#include "text/text_object.h"

namespace tolvar {

// print_window: the text printed from (h, v) of the page; answers the y
// where it ended on the last page, or nil when a page could not be
// started or the view went meanwhile.
Value text_print(TextObject& t, int16_t h, int16_t v);

}  // namespace tolvar
