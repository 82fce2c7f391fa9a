// Print jobs: the page set-up and print-dialog records, the job on the
// printer DC the print dialog gives, its pages, the mapping in points and
// the printable rect, and the language global Print-Error that tells how
// the last dialog or job ended. Every printer call goes through
// seam::printer.
//
// A job: the print dialog (always shown) -> the document started, the
// first page pending -> pages, each next_print_page ending the page before
// and starting the next -> the end (EndPage of the open page, EndDoc) or
// an abort. One job at a time: a start while a job is open fails at once.
// A failing call aborts the job, and every later page or end call of it
// fails at once. The DC of a finished job stays in the record until the
// next print dialog, an abort or the exit deletes it.
//
// The mapping: one logical unit is 1/72 inch (a point) divided by the
// print scale, on both axes; the printable rect is in those units, from the
// printable area's corner (the DC's origin).
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/value.h"

namespace tolvar {

class WindowObject;

// Print-Error: 0 after a dialog or a job start that succeeded; the
// extended error of a failed or cancelled dialog as a pointer value (0
// after a cancel); the code of the failing call of an aborted job as an
// integer; PRINT_ERROR_THROW when a throw ended the job.
constexpr int32_t PRINT_ERROR_THROW = -1;

// The page set-up dialog (shown), with the records made first if need be.
// Print-Error := 0, or the extended error when nothing was chosen.
bool page_setup();

// The print dialog, then the document named from the window's system
// window's title: the part after its last backslash, at most its last 31
// characters. Print scale 1, the mapping set, the first page pending.
// False when a job is open already (nothing else happens), the dialog gave
// no DC (Print-Error the extended error) or the document did not start
// (the job aborted with the last error).
bool start_print_job(WindowObject* window);
// MM_ISOTROPIC on the open job's DC, 72 x scale logical units to the
// printer's pixels per inch. Nothing without an open job.
void set_print_mapping();
// AbortDoc, the DC deleted and forgotten, Print-Error := the code. Sound
// with no job open: only Print-Error changes.
void abort_print_job(int32_t code);
// Ends the page before (unless the first is pending) and starts the next,
// its mapping set again. False, calling nothing, without an open job.
bool next_print_page();
// EndPage of the open page (unless the first is still pending), EndDoc.
bool end_print_job();

// The printable rect in logical units: (0 0 576 731) without a paper size.
RECT print_page_rect();
// The print scale that fits a content of that size on the page (1 when it
// fits; an axis without page size is left out), and the mapping set.
void scale_print_to(int32_t width, int32_t height);
double print_scale();

// A job is open: started and neither ended nor aborted.
bool print_job_open();
// The DC of the open job; null without one.
HDC printer_dc();
// The record's nFromPage and nToPage as the print dialog left them.
POINT print_dialog_page_range();

// The exit clean-up's step: the printer DC deleted and forgotten.
void delete_printer_dc();
// Everything forgotten, as before the first use: the DC deleted, the
// device mode and names freed, no job. For a test's printer stand-in.
void free_print_records();

// The language global Print-Error and the selector print-window, interned
// by the print module.
extern Value sym_print_error;
extern Value sym_print_window;
void intern_print_symbols();

// Ends the open job as a throw out of with-printer does when a throw
// leaves the scope (abort_print_job(-1)); nothing on a normal exit.
class EndJobOnThrow {
public:
    EndJobOnThrow();
    ~EndJobOnThrow();
    EndJobOnThrow(const EndJobOnThrow&) = delete;
    EndJobOnThrow& operator=(const EndJobOnThrow&) = delete;

private:
    int throws_on_entry_;
};

}  // namespace tolvar
