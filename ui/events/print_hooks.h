// The print hooks: the image's functions init-header, print-header,
// print-footer and finalize-print, through which it draws headers and
// footers while a table or a text prints its content page by page. Each is
// the value of its symbol seen from the printing object (a method of its
// class, else the global function), applied on the current port, which
// the printing has put on the printer (PrintingWindow, window_printing.h).
// Before each is applied the object's font is selected into the port's DC
// again, so that the hook draws with it and may change it.
//
// A print of n pages: init-header once; for each page print-header (page),
// the content, print-footer (page); finalize-print (n + 1) when all the
// content was printed. The first page is the one the job opened; each
// following page starts with next_print_page, and when that fails the
// printing ends without finalize-print.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvar {

class WindowObject;

// The space print-header asks for at the top and the bottom of the body.
struct PrintBand {
    int32_t header;
    int32_t footer;
};

class PrintHooks {
public:
    explicit PrintHooks(WindowObject* printing);
    PrintHooks(const PrintHooks&) = delete;
    PrintHooks& operator=(const PrintHooks&) = delete;

    // init-header applied to the page rect (a rect value): the body rect
    // it answers.
    RECT init_header(const RECT& page);
    // The next page begun: from the second on, next_print_page first; when
    // it fails, false, no hook applied. Then print-header with the page
    // number: its pair (header . footer) of integers, (0 . 0) for any
    // other answer.
    bool start_page(PrintBand& band);
    // print-footer with the page number; the number moves on.
    void end_page();
    // finalize-print with the number after the last page printed.
    void finish();
    // The number of the page begun, or of the next one after end_page.
    int32_t page() const { return page_; }

private:
    WindowObject* printing_;
    int32_t page_ = 1;
    bool first_ = true;
};

// Interns the four hook symbols (with no value, so the image's own
// definitions win).
void intern_print_hook_symbols();

}  // namespace tolvar
