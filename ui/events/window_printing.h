// Windows on the printer: the port of a window being printed, the print of
// a window's content at a place of the page, and the one-page print of
// do-print.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/event_poll.h"
#include "core/value.h"
#include "graphics/current_port.h"
#include "ui/events/print_job.h"
#include "ui/window/window_tree.h"

namespace tolvar {

class WindowObject;

// The printer as the current port of a window being printed, for the life
// of a scope: the DC of the open job (none without one) with the window as
// port object, drawable and print port, its 0, 0 at the origin given in
// the page's logical units; the window's origin offset is the origin too,
// so that a focus on it or on its views lands at the same place. No
// pumping meanwhile (events off). The window's storage stays readable to
// the end (a tree walk), even when language code destroys it.
//
// On every exit the port record, the DC's set-up, the origin offset and
// the events-off depth are as before; when a throw leaves the scope, the
// job ends as a throw out of with-printer ends it (EndJobOnThrow). The
// printing of tables and texts runs inside one.
class PrintingWindow {
public:
    PrintingWindow(WindowObject* window, POINT origin);
    ~PrintingWindow();
    PrintingWindow(const PrintingWindow&) = delete;
    PrintingWindow& operator=(const PrintingWindow&) = delete;

private:
    EndJobOnThrow job_;
    TreeWalk walk_;
    EventsOff events_off_;
    WindowObject* window_;
    POINT kept_offset_;
    PortOnDc port_;
};

// do_print: a job of one page; print-window sent to the window with the
// page rect's corner and t. True when it answered true and the job ended.
bool window_print_page(WindowObject* window);

// print_window: the window's content at (x, y) of the page: its tree drawn
// directly, hidden or not; or, with use_offscreen and a window that draws
// into an offscreen, the offscreen's picture of it. Answers y + the
// height of its frame rect, a fixnum.
Value window_print_content(WindowObject* window, int16_t x, int16_t y, bool use_offscreen);

}  // namespace tolvar
