#include "tests/support/ui/printer_stand_in.h"

#include <cstdio>
#include <cstring>

#include "ui/events/print_job.h"
#include "ui/events/printer_calls.h"
#include "ui/seams.h"

namespace tolvar::test {

PrinterStandIn* PrinterStandIn::current = nullptr;

const PrinterCalls PrinterStandIn::calls_table = {
    page_setup_dialog, print_dialog, extended_error, start_doc,       start_page,
    end_page,          end_doc,      abort_doc,      delete_dc,       pixels_per_inch};

PrinterStandIn::PrinterStandIn() : guard_(seam::printer, &calls_table) {
    current = this;
    free_print_records();
}

PrinterStandIn::~PrinterStandIn() {
    free_print_records();
    while (!first_bitmaps_.empty()) release_dc(first_bitmaps_.begin()->first);
    current = nullptr;
}

void PrinterStandIn::fail(Call call, int nth, int code, DWORD last_error) {
    failures_[call] = Failure{nth, code, last_error};
}

std::string PrinterStandIn::calls() {
    std::string out;
    for (const std::string& c : log_) out += (out.empty() ? "" : " ") + c;
    log_.clear();
    return out;
}

int PrinterStandIn::page_width() const {
    if (paper.x == 0 || paper.y == 0) return 8 * dpi;
    return (paper.x - min_margins.left - min_margins.right) * dpi / 1000;
}

int PrinterStandIn::page_height() const {
    if (paper.x == 0 || paper.y == 0) return 21 * dpi / 2;
    return (paper.y - min_margins.top - min_margins.bottom) * dpi / 1000;
}

int PrinterStandIn::planned(Call call, const char* name) {
    log_.push_back(name);
    int n = ++counts_[call];
    auto f = failures_.find(call);
    if (f == failures_.end() || f->second.nth != n) return 0;
    SetLastError(f->second.last_error);
    return f->second.code;
}

void PrinterStandIn::write_device_mode(HGLOBAL& mode) {
    if (!mode) mode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
    auto* m = static_cast<DEVMODEA*>(GlobalLock(mode));
    std::strcpy(reinterpret_cast<char*>(m->dmDeviceName), "Stand-in printer");
    m->dmSize = sizeof *m;
    m->dmFields = scaled ? DM_SCALE : 0;
    m->dmScale = scale;
    GlobalUnlock(mode);
    device_mode_ = mode;
}

void PrinterStandIn::release_dc(HDC dc) {
    auto first = first_bitmaps_.find(dc);
    if (first == first_bitmaps_.end()) {
        DeleteDC(dc);
        return;
    }
    if (first->second) SelectObject(dc, first->second);
    first_bitmaps_.erase(first);
    DeleteDC(dc);
}

static char hex_flags[16];
static const char* flags_text(DWORD flags) {
    std::snprintf(hex_flags, sizeof hex_flags, "%lx", static_cast<unsigned long>(flags));
    return hex_flags;
}

BOOL PrinterStandIn::page_setup_dialog(PAGESETUPDLGA* record) {
    PrinterStandIn& p = *current;
    p.last_setup_ = *record;
    p.log_.push_back(std::string("setup:") + flags_text(record->Flags));
    bool silent = record->Flags & PSD_RETURNDEFAULT;
    if (silent && (p.paper.x == 0 || p.paper.y == 0)) {
        p.last_error_ = p.defaults_error;
        return FALSE;
    }
    if (!silent && p.setup_answer != Answer::ok) {
        p.last_error_ = p.setup_answer == Answer::cancel ? 0 : p.dialog_error;
        return FALSE;
    }
    record->ptPaperSize = p.paper;
    record->rtMinMargin = p.min_margins;
    p.write_device_mode(record->hDevMode);
    if (!record->hDevNames) record->hDevNames = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + 8);
    p.last_error_ = 0;
    return TRUE;
}

BOOL PrinterStandIn::print_dialog(PRINTDLGA* record) {
    PrinterStandIn& p = *current;
    p.last_print_ = *record;
    p.log_.push_back(std::string("print:") + flags_text(record->Flags));
    if (p.print_answer != Answer::ok) {
        p.last_error_ = p.print_answer == Answer::cancel ? 0 : p.dialog_error;
        return FALSE;
    }
    if (!record->hDevMode) p.write_device_mode(record->hDevMode);
    HDC dc = CreateCompatibleDC(nullptr);
    p.made_.push_back(dc);
    p.first_bitmaps_[dc] = nullptr;
    record->hDC = dc;
    p.last_error_ = 0;
    return TRUE;
}

DWORD PrinterStandIn::extended_error() { return current->last_error_; }

int PrinterStandIn::start_doc(HDC, const DOCINFOA* document) {
    PrinterStandIn& p = *current;
    std::string name = document->lpszDocName ? document->lpszDocName : "";
    p.documents_.push_back(name);
    if (int code = p.planned(Call::start_doc, ("start-doc:" + name).c_str())) return code;
    return 1;
}

int PrinterStandIn::start_page(HDC dc) {
    PrinterStandIn& p = *current;
    if (int code = p.planned(Call::start_page, "start-page")) return code;
    p.pages_.push_back(std::make_unique<DibSection>(p.page_width(), p.page_height()));
    HGDIOBJ previous = SelectObject(dc, p.pages_.back()->bitmap());
    auto first = p.first_bitmaps_.find(dc);
    if (first != p.first_bitmaps_.end() && !first->second) first->second = previous;
    SetMapMode(dc, MM_TEXT);
    return 1;
}

int PrinterStandIn::end_page(HDC) {
    if (int code = current->planned(Call::end_page, "end-page")) return code;
    return 1;
}

int PrinterStandIn::end_doc(HDC) {
    if (int code = current->planned(Call::end_doc, "end-doc")) return code;
    return 1;
}

int PrinterStandIn::abort_doc(HDC) {
    if (int code = current->planned(Call::abort_doc, "abort-doc")) return code;
    return 1;
}

void PrinterStandIn::delete_dc(HDC dc) {
    PrinterStandIn& p = *current;
    p.log_.push_back("delete-dc");
    p.deleted_.push_back(dc);
    p.release_dc(dc);
}

int PrinterStandIn::pixels_per_inch(HDC, int) { return current->dpi; }

}  // namespace tolvar::test
