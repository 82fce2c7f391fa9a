// A printer for the tests, behind seam::printer while alive (the print
// module's records forgotten when it comes and goes, so each stand-in
// starts from the silent set-up):
// - the silent set-up answers the paper size, minimum margins and device
//   mode (in global memory; DM_SCALE and dmScale when scaled) the test
//   chose, or fails with defaults_error when the paper size is (0, 0); a
//   shown set-up writes them again (OK), cancels or fails;
// - the print dialog answers OK with a memory DC as the printer DC, a
//   cancel, or a failure with dialog_error; LOGPIXELS answers dpi (72 by
//   default: a point is a pixel), not the screen's 96 of a memory DC;
// - each StartPage selects into the DC a fresh white 32-bit top-down DIB
//   section of the printable area and resets the DC's mapping (MM_TEXT),
//   as a driver may; every page is kept after EndPage for the test to read;
// - any of the document and page calls answers a negative code, with a
//   chosen last error, at the time of its count the test names;
// - the calls are logged in order, with the document names and the DCs
//   made and deleted.
#pragma once

#include <windows.h>
#include <cderr.h>
#include <commdlg.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/seams.h"
#include "tests/support/graphics/dib_surface.h"

namespace tolvar {
struct PrinterCalls;
}

namespace tolvar::test {

class PrinterStandIn {
public:
    PrinterStandIn();
    ~PrinterStandIn();
    PrinterStandIn(const PrinterStandIn&) = delete;
    PrinterStandIn& operator=(const PrinterStandIn&) = delete;

    enum class Answer { ok, cancel, fail };
    enum class Call { start_doc, start_page, end_page, end_doc, abort_doc };

    // What it answers, in thousandths of an inch; set before the call
    // that reads it.
    POINT paper{0, 0};
    RECT min_margins{0, 0, 0, 0};
    bool scaled = false;  // the device mode has DM_SCALE
    short scale = 100;    // its dmScale
    DWORD defaults_error = PDERR_NODEFAULTPRN;
    Answer setup_answer = Answer::ok;
    Answer print_answer = Answer::ok;
    DWORD dialog_error = CDERR_INITIALIZATION;
    int dpi = 72;

    // The nth call (from 1) of that kind answers code, the thread's last
    // error set to last_error.
    void fail(Call call, int nth, int code, DWORD last_error = 0);

    // The calls in order, blank-separated: "setup:FLAGS" (hex), "print:FLAGS",
    // "start-doc:NAME", "start-page", "end-page", "end-doc", "abort-doc",
    // "delete-dc"; then emptied.
    std::string calls();
    const std::vector<std::string>& documents() const { return documents_; }
    const std::vector<HDC>& dcs_made() const { return made_; }
    const std::vector<HDC>& dcs_deleted() const { return deleted_; }
    // The records as the last dialog of each kind got them.
    const PAGESETUPDLGA& last_setup() const { return last_setup_; }
    const PRINTDLGA& last_print() const { return last_print_; }
    // The device mode it last wrote.
    HGLOBAL device_mode() const { return device_mode_; }

    // The printable area in pixels: the paper less the minimum margins,
    // 8 x 10.5 inches without paper.
    int page_width() const;
    int page_height() const;
    // The pages started, in order; the last one may still be open.
    int page_count() const { return static_cast<int>(pages_.size()); }
    const DibSection& page(int index) const { return *pages_.at(index); }

private:
    static PrinterStandIn* current;
    static const PrinterCalls calls_table;

    static BOOL page_setup_dialog(PAGESETUPDLGA* record);
    static BOOL print_dialog(PRINTDLGA* record);
    static DWORD extended_error();
    static int start_doc(HDC dc, const DOCINFOA* document);
    static int start_page(HDC dc);
    static int end_page(HDC dc);
    static int end_doc(HDC dc);
    static int abort_doc(HDC dc);
    static void delete_dc(HDC dc);
    static int pixels_per_inch(HDC dc, int axis);

    // Logs the call and answers its planned failure, if any (0 for none).
    int planned(Call call, const char* name);
    void write_device_mode(HGLOBAL& mode);
    void release_dc(HDC dc);

    struct Failure {
        int nth, code;
        DWORD last_error;
    };
    std::map<Call, Failure> failures_;
    std::map<Call, int> counts_;
    std::vector<std::string> log_;
    std::vector<std::string> documents_;
    std::vector<HDC> made_, deleted_;
    std::map<HDC, HGDIOBJ> first_bitmaps_;
    std::vector<std::unique_ptr<DibSection>> pages_;
    DWORD last_error_ = 0;
    HGLOBAL device_mode_ = nullptr;
    PAGESETUPDLGA last_setup_{};
    PRINTDLGA last_print_{};
    seam::SeamGuard<const PrinterCalls*> guard_;
};

}  // namespace tolvar::test
