// The printer calls of the print module, in one table whose default is the
// platform's (seam::printer, ui/seams.h). A test puts a stand-in printer
// behind it. The records are the common dialogs' own (PAGESETUPDLGA,
// PRINTDLGA) and the document one is GDI's DOCINFOA; the document and page
// calls answer as GDI does, a negative number for a failure.
#pragma once

#include <windows.h>
#include <commdlg.h>

namespace tolvar {

struct PrinterCalls {
    // PageSetupDlgA and PrintDlgA on the module's records; false for a
    // cancel or a failure, told apart by extended_error
    // (CommDlgExtendedError: 0 after a cancel).
    BOOL (*page_setup_dialog)(PAGESETUPDLGA* record);
    BOOL (*print_dialog)(PRINTDLGA* record);
    DWORD (*extended_error)();
    // StartDocA; a failure leaves its reason in GetLastError.
    int (*start_doc)(HDC dc, const DOCINFOA* document);
    int (*start_page)(HDC dc);
    int (*end_page)(HDC dc);
    int (*end_doc)(HDC dc);
    int (*abort_doc)(HDC dc);
    // The printer DC the print dialog made, given back (DeleteDC).
    void (*delete_dc)(HDC dc);
    // GetDeviceCaps of LOGPIXELSX or LOGPIXELSY.
    int (*pixels_per_inch)(HDC dc, int axis);
};

// The platform's calls; seam::printer points here unless a test has put
// its stand-in there.
extern const PrinterCalls platform_printer;

}  // namespace tolvar
