#include "ui/events/printer_calls.h"

namespace tolvar {

namespace {

BOOL platform_page_setup(PAGESETUPDLGA* record) { return PageSetupDlgA(record); }
BOOL platform_print_dialog(PRINTDLGA* record) { return PrintDlgA(record); }
DWORD platform_extended_error() { return CommDlgExtendedError(); }
int platform_start_doc(HDC dc, const DOCINFOA* document) { return StartDocA(dc, document); }
int platform_start_page(HDC dc) { return StartPage(dc); }
int platform_end_page(HDC dc) { return EndPage(dc); }
int platform_end_doc(HDC dc) { return EndDoc(dc); }
int platform_abort_doc(HDC dc) { return AbortDoc(dc); }
void platform_delete_dc(HDC dc) { DeleteDC(dc); }
int platform_pixels_per_inch(HDC dc, int axis) { return GetDeviceCaps(dc, axis); }

}  // namespace

const PrinterCalls platform_printer = {platform_page_setup, platform_print_dialog, platform_extended_error,
                                       platform_start_doc,  platform_start_page,   platform_end_page,
                                       platform_end_doc,    platform_abort_doc,    platform_delete_dc,
                                       platform_pixels_per_inch};

}  // namespace tolvar
