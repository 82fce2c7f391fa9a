#include "ui/events/print_job.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>

#include "core/host.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "ui/events/printer_calls.h"
#include "ui/seams.h"
#include "ui/window/window_object.h"

namespace tolvar {

static_assert(sizeof(PAGESETUPDLGA) == 84, "the page set-up record is 84 bytes");
static_assert(sizeof(PRINTDLGA) == 66, "the print-dialog record is the packed 66 bytes");

Value sym_print_error = nil;
Value sym_print_window = nil;

namespace {

// Made on first use; the device mode and names are shared by the two
// records, each dialog's choice copied to the other.
bool records_made = false;
PAGESETUPDLGA setup_record;
PRINTDLGA print_record;

double scale = 1.0;
bool job_open = false;
bool first_page_pending = false;

constexpr DWORD SILENT_SETUP_FLAGS = PSD_RETURNDEFAULT | PSD_NOWARNING | PSD_INTHOUSANDTHSOFINCHES | PSD_MARGINS;
constexpr DWORD SETUP_FLAGS = PSD_INTHOUSANDTHSOFINCHES | PSD_MARGINS;
constexpr DWORD PRINT_FLAGS = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
constexpr RECT PAGE_WITHOUT_PAPER{0, 0, 576, 731};

void set_print_error(Value v) {
    if (is_symbol(sym_print_error)) set_symbol_global_value(sym_print_error, v);
}
void set_extended_print_error(DWORD error) {
    set_print_error(make_plain_pointer(reinterpret_cast<void*>(static_cast<uintptr_t>(error))));
}

// The defaults of the default printer are asked once, showing nothing (no
// warning either when there is no printer); every later set-up is shown.
void init_print_records() {
    if (records_made) return;
    records_made = true;
    setup_record = PAGESETUPDLGA{};
    setup_record.lStructSize = sizeof setup_record;
    setup_record.hwndOwner = static_cast<HWND>(frame_window);
    setup_record.hInstance = static_cast<HINSTANCE>(app_instance);
    setup_record.rtMargin = RECT{500, 500, 500, 500};
    setup_record.Flags = SILENT_SETUP_FLAGS;
    seam::printer->page_setup_dialog(&setup_record);
    setup_record.Flags = SETUP_FLAGS;
    print_record = PRINTDLGA{};
    print_record.lStructSize = sizeof print_record;
    print_record.hwndOwner = static_cast<HWND>(frame_window);
    print_record.hDevMode = setup_record.hDevMode;
    print_record.hDevNames = setup_record.hDevNames;
    print_record.hInstance = static_cast<HINSTANCE>(app_instance);
}

// A port left on the DC being deleted forgets it, its pen given back, so
// that nothing draws through a dead handle another DC may take.
void forget_port_dc(HDC dc) {
    if (current_port.dc != dc) return;
    release_port_dc(current_port.drawable);
    current_port.dc = nullptr;
}

void delete_record_dc() {
    HDC dc = print_record.hDC;
    if (!dc) return;
    forget_port_dc(dc);
    print_record.hDC = nullptr;
    seam::printer->delete_dc(dc);
}

// What follows the system window's title's last backslash, at most its
// last 31 characters.
void document_name(WindowObject* window, char (&name)[32]) {
    char title[256] = "";
    WindowObject* system = window ? window->system_window : nullptr;
    if (system && system->hwnd) SendMessageA(system->hwnd, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title));
    title[sizeof title - 1] = 0;
    const char* part = std::strrchr(title, '\\');
    part = part ? part + 1 : title;
    size_t length = std::strlen(part);
    if (length > 31) part += length - 31;
    std::strcpy(name, part);
}

// A failing document or page call: the job aborted with its code.
bool failed(int result) {
    if (result >= 0) return false;
    abort_print_job(result);
    return true;
}

// Thousandths of an inch in points, in 64 bits: the sizes are the
// driver's.
int64_t points(LONG thousandths) { return int64_t(thousandths) * 72 / 1000; }

// The device mode's scale in percent when it has one (DM_SCALE), else 0;
// a scale of 0 or less, which would divide by zero, counts as 100.
int32_t device_mode_scale() {
    HGLOBAL h = setup_record.hDevMode;
    if (!h || GlobalSize(h) < offsetof(DEVMODEA, dmScale) + sizeof(short)) return 0;
    const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(h));
    if (!mode) return 0;
    int32_t percent = 0;
    if (mode->dmFields & DM_SCALE) percent = mode->dmScale > 0 ? mode->dmScale : 100;
    GlobalUnlock(h);
    return percent;
}

}  // namespace

void intern_print_symbols() {
    sym_print_error = define_global("Print-Error", make_fixnum(0));
    sym_print_window = define_global("print-window", no_value);
}

bool page_setup() {
    init_print_records();
    set_print_error(make_fixnum(0));
    if (!seam::printer->page_setup_dialog(&setup_record)) {
        set_extended_print_error(seam::printer->extended_error());
        return false;
    }
    print_record.hDevMode = setup_record.hDevMode;
    print_record.hDevNames = setup_record.hDevNames;
    return true;
}

bool start_print_job(WindowObject* window) {
    if (job_open) return false;
    init_print_records();
    scale = 1.0;
    set_print_error(make_fixnum(0));
    print_record.Flags = PRINT_FLAGS;
    print_record.lpPrintTemplateName = nullptr;
    // The finished job's DC, which the dialog would write over.
    delete_record_dc();
    bool chosen = seam::printer->print_dialog(&print_record);
    DWORD error = chosen ? 0 : seam::printer->extended_error();
    if (!chosen || !print_record.hDC) {
        delete_record_dc();
        set_extended_print_error(error);
        return false;
    }
    setup_record.hDevMode = print_record.hDevMode;
    setup_record.hDevNames = print_record.hDevNames;
    char name[32];
    document_name(window, name);
    DOCINFOA document{};
    document.cbSize = sizeof document;
    document.lpszDocName = name;
    if (seam::printer->start_doc(print_record.hDC, &document) < 0) {
        abort_print_job(static_cast<int32_t>(GetLastError()));
        return false;
    }
    job_open = true;
    set_print_mapping();
    first_page_pending = true;
    return true;
}

void set_print_mapping() {
    if (!job_open) return;
    HDC dc = print_record.hDC;
    SetMapMode(dc, MM_ISOTROPIC);
    int extent = static_cast<int>(72 * scale + 0.5);
    SetWindowExtEx(dc, extent, extent, nullptr);
    SetViewportExtEx(dc, seam::printer->pixels_per_inch(dc, LOGPIXELSX), seam::printer->pixels_per_inch(dc, LOGPIXELSY),
                     nullptr);
}

void abort_print_job(int32_t code) {
    if (records_made && print_record.hDC) seam::printer->abort_doc(print_record.hDC);
    if (records_made) delete_record_dc();
    job_open = false;
    first_page_pending = false;
    set_print_error(long_to_value(code));
}

bool next_print_page() {
    if (!job_open) return false;
    if (!first_page_pending && failed(seam::printer->end_page(print_record.hDC))) return false;
    if (failed(seam::printer->start_page(print_record.hDC))) return false;
    // A new page may come with the DC reset.
    set_print_mapping();
    first_page_pending = false;
    return true;
}

bool end_print_job() {
    if (!job_open) return false;
    if (!first_page_pending && failed(seam::printer->end_page(print_record.hDC))) return false;
    if (failed(seam::printer->end_doc(print_record.hDC))) return false;
    job_open = false;
    first_page_pending = false;
    return true;
}

RECT print_page_rect() {
    init_print_records();
    POINT paper = setup_record.ptPaperSize;
    if (paper.x == 0 || paper.y == 0) return PAGE_WITHOUT_PAPER;
    const RECT& least = setup_record.rtMinMargin;
    const RECT& margin = setup_record.rtMargin;
    int64_t c[4] = {points(margin.left) - points(least.left), points(margin.top) - points(least.top),
                    points(paper.x) - points(margin.right) - points(least.left),
                    points(paper.y) - points(margin.bottom) - points(least.top)};
    if (int32_t percent = device_mode_scale()) {
        for (int64_t& v : c) v = static_cast<int64_t>(double(v * 100 / percent) * scale + 0.5);
    }
    for (int64_t& v : c) v = std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
    return RECT{LONG(c[0]), LONG(c[1]), LONG(c[2]), LONG(c[3])};
}

void scale_print_to(int32_t width, int32_t height) {
    scale = 1.0;
    RECT page = print_page_rect();
    LONG page_width = page.right - page.left, page_height = page.bottom - page.top;
    if (page_width > 0 && width > page_width) scale = double(width) / page_width;
    if (page_height > 0 && height > page_height && double(height) / page_height > scale) {
        scale = double(height) / page_height;
    }
    set_print_mapping();
}

double print_scale() { return scale; }

bool print_job_open() { return job_open; }

HDC printer_dc() { return job_open ? print_record.hDC : nullptr; }

POINT print_dialog_page_range() {
    if (!records_made) return POINT{0, 0};
    return POINT{print_record.nFromPage, print_record.nToPage};
}

void delete_printer_dc() {
    if (records_made) delete_record_dc();
    job_open = false;
    first_page_pending = false;
}

void free_print_records() {
    delete_printer_dc();
    if (records_made) {
        if (setup_record.hDevMode) GlobalFree(setup_record.hDevMode);
        if (setup_record.hDevNames) GlobalFree(setup_record.hDevNames);
        if (print_record.hDevMode && print_record.hDevMode != setup_record.hDevMode) GlobalFree(print_record.hDevMode);
        if (print_record.hDevNames && print_record.hDevNames != setup_record.hDevNames) {
            GlobalFree(print_record.hDevNames);
        }
    }
    records_made = false;
    scale = 1.0;
}

EndJobOnThrow::EndJobOnThrow() : throws_on_entry_(std::uncaught_exceptions()) {}

EndJobOnThrow::~EndJobOnThrow() {
    if (std::uncaught_exceptions() > throws_on_entry_) abort_print_job(PRINT_ERROR_THROW);
}

}  // namespace tolvar
