// Printing through the printer stand-in: the page rect and the scale, the
// document, windows printed on the page (pixels compared with images
// computed apart), with-printer's pages, what Print-Error says after each
// way a dialog or a job ends, one job at a time, and the print hooks
// driven as a paginating print drives them.
#include <windows.h>
#include <cderr.h>

#include <cstring>
#include <string>

#include "core/event_poll.h"
#include "core/host.h"
#include "core/eval.h"
#include "core/current_object.h"
#include "core/registration.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "graphics/geometry.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/painting_fixture.h"
#include "tests/support/ui/printer_stand_in.h"
#include "ui/events/print_hooks.h"
#include "ui/events/print_job.h"
#include "ui/events/window_printing.h"
#include "ui/window/window_object.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint32_t YELLOW = rgb_pixel(255, 255, 0);
constexpr uint32_t RED = rgb_pixel(255, 0, 0);
constexpr uint32_t GREEN = rgb_pixel(0, 255, 0);
constexpr uint32_t BLUE = rgb_pixel(0, 0, 255);

constexpr POINT LETTER{8500, 11000};
constexpr RECT QUARTER_INCH{250, 250, 250, 250};

bool same_port(const PortRecord& a, const PortRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A paginated print of pages pages, as a table or a text makes it, on the
// open job at (7, 9) of the page: the hooks around each page, the port
// font selected as theirs is.
Value print_pages(WindowObject* w, int pages) {
    PrintingWindow printing(w, POINT{7, 9});
    PortFont font(w, w->window_font);
    PrintHooks hooks(w);
    RECT body = hooks.init_header(print_page_rect());
    eval_text(("(note 'body '" + printed(rect_to_value(body)) + ")").c_str());
    for (int i = 0; i < pages; ++i) {
        PrintBand band;
        if (!hooks.start_page(band)) return nil;
        eval_text(("(note 'band " + std::to_string(band.header) + " " + std::to_string(band.footer) + ")").c_str());
        hooks.end_page();
    }
    hooks.finish();
    return t_object;
}

Value p_paginate(Value pages) { return print_pages(window_of(self), fixnum_payload(pages)); }

// The hooks' view of the port: its DC has the printing object's font.
Value p_port_font_selected() {
    return truth(current_port.dc && current_port.port_object &&
                 GetCurrentObject(current_port.dc, OBJ_FONT) == current_port.port_object->font);
}
// The pen of the port's DC, and whether a GDI object is gone (deleted).
Value p_port_pen() { return make_plain_pointer(current_port.dc ? GetCurrentObject(current_port.dc, OBJ_PEN) : nullptr); }
Value p_gdi_object_gone(Value object) {
    return truth(GetObjectType(reinterpret_cast<HGDIOBJ>(cell_data_word(object))) == 0);
}
Value p_select_system_font() {
    SelectObject(current_port.dc, GetStockObject(SYSTEM_FONT));
    return no_value;
}

class Printing : public PaintingTest {
protected:
    void SetUp() override {
        PaintingTest::SetUp();
        register_subr1("paginate", p_paginate);
        register_subr0("port-font-selected?", p_port_font_selected);
        register_subr0("select-system-font", p_select_system_font);
        register_subr0("port-pen", p_port_pen);
        register_subr1("gdi-object-gone?", p_gdi_object_gone);
        open_shown_tree();
        eval_text("(define sw (window-named 's test-kept-windows))");
        eval_text("(define painters nil)");
    }

    static std::string answer(const char* form) { return printed(eval_text(form)); }

    // Print-Error as "integer N" or "pointer N" (the address it holds).
    static std::string print_error() {
        Value v = eval_text("Print-Error");
        if (is_fixnum(v)) return "integer " + std::to_string(fixnum_payload(v));
        if (printed(eval_text("(type-of Print-Error)")) == "pointer") {
            return "pointer " + std::to_string(cell_data_word(v));
        }
        return printed(v);
    }

    // A view named name in s at (x, y) of size (w, h), painting itself in
    // one colour; shown unless hidden.
    WindowObject* coloured_view(const char* name, int x, int y, int w, int h, const char* colour, bool hidden = false) {
        std::string properties = ":position '(" + std::to_string(y) + " . " + std::to_string(x) + ") :size '(" +
                                 std::to_string(h) + " . " + std::to_string(w) + ")";
        WindowObject* v = hidden ? open(name, "s", properties) : shown(name, "s", properties);
        eval_text(("(set! painters (cons (list '" + std::string(name) + " " + std::to_string(w) + " " +
                   std::to_string(h) + " '" + colour + ") painters))")
                      .c_str());
        return v;
    }

    // s painted yellow and each coloured view in its colour.
    void paint_in_colours() {
        eval_text("(set! painters (cons (list 's 200 100 '(65535 65535 0)) painters))");
        eval_text(
            "(set! paint-action (lambda (_n) (let ((_p (assq _n painters)))"
            " (if _p (color-rect 0 0 (cadr _p) (caddr _p) (list-ref _p 3))))))");
    }
};

// ---- the page rect, the scale, the document --------------------------------

TEST_F(Printing, ThePageRectFromThePaperTheMarginsAndTheDeviceScale) {
    struct Case {
        POINT paper;
        RECT least;
        bool scaled;
        short scale;
        const char* rect;
    } cases[] = {
        {{0, 0}, {0, 0, 0, 0}, false, 100, "(0 0 576 731)"},
        {LETTER, QUARTER_INCH, false, 100, "(18 18 558 738)"},
        {LETTER, QUARTER_INCH, true, 50, "(36 36 1116 1476)"},
        // A scale of 0 or less would divide by zero: it counts as 100.
        {LETTER, QUARTER_INCH, true, 0, "(18 18 558 738)"},
        {LETTER, QUARTER_INCH, true, -20, "(18 18 558 738)"},
        // Each margin in points before the subtraction: 13 and 7
        // thousandths make 0 points each.
        {{8013, 11007}, {7, 13, 0, 0}, false, 100, "(36 36 540 756)"},
    };
    for (const Case& c : cases) {
        PrinterStandIn printer;
        printer.paper = c.paper;
        printer.min_margins = c.least;
        printer.scaled = c.scaled;
        printer.scale = c.scale;
        EXPECT_EQ(answer("(get-print-rect nil)"), c.rect) << c.rect;
        // The defaults are asked once, without a warning box.
        EXPECT_EQ(printer.calls(), "setup:486");
        eval_text("(get-print-rect :width)");
        EXPECT_EQ(printer.calls(), "");
        EXPECT_EQ(printer.last_setup().lStructSize, 84u);
        EXPECT_EQ(printer.last_setup().hwndOwner, static_cast<HWND>(frame_window));
        EXPECT_EQ(printer.last_setup().rtMargin.left, 500);
        EXPECT_EQ(printer.last_setup().rtMargin.bottom, 500);
    }
    PrinterStandIn printer;
    printer.paper = LETTER;
    printer.min_margins = QUARTER_INCH;
    EXPECT_EQ(answer("(get-print-rect :size)"), "(720 . 540)");
}

TEST_F(Printing, ScalePrintRectFitsTheContentOnThePage) {
    PrinterStandIn printer;
    printer.paper = LETTER;
    printer.min_margins = QUARTER_INCH;
    // Twice the page's width, once its height: scale 2, and 144 units are
    // an inch on the page.
    EXPECT_EQ(answer("(sw (with-printer (lambda () (scale-print-rect '(720 . 1080)) (paint-rect 0 0 144 20) 'done) nil))"),
              "done");
    EXPECT_EQ(print_scale(), 2.0);
    ASSERT_EQ(printer.page_count(), 1);
    ReferenceImage expected(printer.page_width(), printer.page_height());
    expected.fill_rect(0, 0, 72, 10, BLACK);
    EXPECT_EQ(image_difference(printer.page(0), expected), "");
    // A content that fits keeps the scale 1; the height may set it alone.
    eval_text("(scale-print-rect '(720 . 540))");
    EXPECT_EQ(print_scale(), 1.0);
    eval_text("(scale-print-rect '(1800 . 10))");
    EXPECT_EQ(print_scale(), 2.5);
}

TEST_F(Printing, AnAxisWithoutPageSizeIsLeftOutOfTheScale) {
    PrinterStandIn printer;
    printer.paper = POINT{1000, 11000};  // margins of half an inch leave no width
    EXPECT_EQ(answer("(get-print-rect :width)"), "0");
    eval_text("(scale-print-rect '(720 . 5000))");
    EXPECT_EQ(print_scale(), 1.0);
}

TEST_F(Printing, TheDocumentIsNamedFromTheSystemWindowsTitle) {
    PrinterStandIn printer;
    SetWindowTextA(sys->hwnd, "C:\\dir\\report.txt");
    EXPECT_EQ(answer("(sw (with-printer (lambda () 1) nil))"), "1");
    SetWindowTextA(sys->hwnd, "abcdefghij0123456789ABCDEFGHIJklmnopqrst");
    coloured_view("v", 0, 0, 10, 10, "(0 0 0)");
    EXPECT_EQ(answer("(send (window-named 'v test-kept-windows) do-print)"), "t");
    ASSERT_EQ(printer.documents().size(), 2u);
    EXPECT_EQ(printer.documents()[0], "report.txt");
    EXPECT_EQ(printer.documents()[1], "j0123456789ABCDEFGHIJklmnopqrst");
    // The finished job's DC is deleted when the next dialog runs, not lost.
    EXPECT_EQ(printer.calls(),
              "setup:486 print:10c start-doc:report.txt start-page end-page end-doc"
              " delete-dc print:10c start-doc:j0123456789ABCDEFGHIJklmnopqrst start-page end-page end-doc");
    ASSERT_EQ(printer.dcs_made().size(), 2u);
    ASSERT_EQ(printer.dcs_deleted().size(), 1u);
    EXPECT_EQ(printer.dcs_deleted()[0], printer.dcs_made()[0]);
    EXPECT_EQ(printer.last_print().lStructSize, 66u);
    EXPECT_EQ(printer.last_print().hDC, nullptr);
    // The exit clean-up deletes the last one.
    delete_printer_dc();
    EXPECT_EQ(printer.dcs_deleted().back(), printer.dcs_made()[1]);
}

// ---- windows on the page ------------------------------------------------------

TEST_F(Printing, DoPrintDrawsTheTreeAtThePageRectsCorner) {
    paint_in_colours();
    coloured_view("a", 20, 10, 40, 30, "(65535 0 0)");
    for (int dpi : {72, 144}) {
        PrinterStandIn printer;
        printer.paper = LETTER;
        printer.min_margins = QUARTER_INCH;
        printer.dpi = dpi;
        EXPECT_EQ(answer("(send sw do-print)"), "t");
        EXPECT_EQ(printer.calls(), "setup:486 print:10c start-doc:w start-page end-page end-doc");
        EXPECT_EQ(print_error(), "integer 0");
        ASSERT_EQ(printer.page_count(), 1);
        int k = dpi / 72;
        ReferenceImage expected(printer.page_width(), printer.page_height());
        expected.fill_rect(18 * k, 18 * k, 218 * k, 118 * k, YELLOW);
        expected.fill_rect(38 * k, 28 * k, 78 * k, 58 * k, RED);
        EXPECT_EQ(image_difference(printer.page(0), expected), "") << dpi << " dpi";
    }
    // The print changed nothing on the screen's side.
    EXPECT_EQ(sys->origin_offset.x, 0);
    EXPECT_EQ(current_port.print_port, nullptr);
}

TEST_F(Printing, AHiddenViewIsPrintedAlone) {
    PrinterStandIn printer;
    paint_in_colours();
    WindowObject* b = coloured_view("b", 50, 40, 20, 10, "(0 0 65535)", true);
    ASSERT_FALSE(b->visible);
    EXPECT_EQ(answer("(send (window-named 'b test-kept-windows) do-print)"), "t");
    ReferenceImage expected(printer.page_width(), printer.page_height());
    expected.fill_rect(0, 0, 20, 10, BLUE);
    EXPECT_EQ(image_difference(printer.page(0), expected), "");
}

TEST_F(Printing, AViewWithAnOffscreenPrintsItsPictureUnlessAskedToDraw) {
    PrinterStandIn printer;
    paint_in_colours();
    coloured_view("o", 100, 40, 30, 20, "(0 65535 0)");
    eval_text("(define o (window-named 'o test-kept-windows))");
    eval_text("(send o set-offscreen? 1)");
    pump_paints();
    // Drawn into the offscreen only: on the page only from the picture.
    eval_text("(send o with-drawing (lambda () (color-rect 0 0 10 10 '(0 0 65535))) t)");
    EXPECT_EQ(answer("(sw (with-printer (lambda () (list (send o print-window '(0 . 0) t) (next-print-page)"
                     " (send o print-window '(5 . 0) nil))) nil))"),
              "(20 t 25)");
    ASSERT_EQ(printer.page_count(), 2);
    ReferenceImage picture(printer.page_width(), printer.page_height());
    picture.fill_rect(0, 0, 30, 20, GREEN);
    picture.fill_rect(0, 0, 10, 10, BLUE);
    EXPECT_EQ(image_difference(printer.page(0), picture), "");
    ReferenceImage drawn(printer.page_width(), printer.page_height());
    drawn.fill_rect(0, 5, 30, 25, GREEN);
    EXPECT_EQ(image_difference(printer.page(1), drawn), "");
    // do-print asks for the picture.
    EXPECT_EQ(answer("(send o do-print)"), "t");
    ReferenceImage at_corner(printer.page_width(), printer.page_height());
    at_corner.fill_rect(0, 0, 30, 20, GREEN);
    at_corner.fill_rect(0, 0, 10, 10, BLUE);
    EXPECT_EQ(image_difference(printer.page(2), at_corner), "");
    // A view of the chain lying outside its owner's offscreen: no picture
    // of it can be taken, and nothing is printed for it.
    WindowObject* c = shown("c", "o", ":position '(50 . 50) :size '(10 . 10)");
    ASSERT_EQ(c->offscreen_owner, window_of(eval_text("o")));
    EXPECT_EQ(answer("(sw (with-printer (lambda () (send (window-named 'c test-kept-windows) print-window nil t)) nil))"),
              "10");
    ASSERT_EQ(printer.page_count(), 4);
    EXPECT_EQ(image_difference(printer.page(3), ReferenceImage(printer.page_width(), printer.page_height())), "");
}

TEST_F(Printing, WithPrinterMapsEveryPageInPoints) {
    PrinterStandIn printer;
    printer.dpi = 144;
    EXPECT_EQ(answer("(sw (with-printer (lambda () (paint-rect 0 0 72 36) (next-print-page) (paint-rect 0 0 72 36)"
                     " (next-print-page) (paint-rect 0 0 72 36) 'done) nil))"),
              "done");
    EXPECT_EQ(printer.calls(), "setup:486 print:10c start-doc:w start-page end-page start-page end-page start-page"
                               " end-page end-doc");
    ASSERT_EQ(printer.page_count(), 3);
    ReferenceImage expected(printer.page_width(), printer.page_height());
    expected.fill_rect(0, 0, 144, 72, BLACK);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(image_difference(printer.page(i), expected), "") << "page " << i + 1;
    // With the flag: the page range the dialog left, never unset numbers.
    EXPECT_EQ(answer("(sw (with-printer (lambda (_from _to) (list _from _to)) t))"), "(0 0)");
}

TEST_F(Printing, AWindowPrintedInsideWithPrinterLeavesTheFunctionsPortWithItsPen) {
    PrinterStandIn printer;
    eval_text("(send sw pen-size 4)");
    // The pen the function's port had is given back, not lost under the
    // printed window's; the port gets a pen of its own again.
    EXPECT_EQ(answer("(sw (with-printer (lambda () (let ((_pen (port-pen))) (print-window '(0 . 0) nil)"
                     " (move-to 10 150) (line-to 100 150) (list (gdi-object-gone? _pen) (gdi-object-gone? (port-pen)))))"
                     " nil))"),
              "(t ())");
    ASSERT_EQ(printer.page_count(), 1);
    // A line of the window's pen, 4 pixels high below the point.
    for (int y = 150; y < 154; ++y) EXPECT_EQ(printer.page(0).pixel(50, y), BLACK) << y;
    EXPECT_EQ(printer.page(0).pixel(50, 154), WHITE);
}

// ---- how a dialog or a job ends ---------------------------------------------------

TEST_F(Printing, PrintErrorAfterEachWayADialogEnds) {
    PrinterStandIn printer;
    printer.print_answer = PrinterStandIn::Answer::cancel;
    EXPECT_EQ(answer("(send sw do-print)"), "()");
    EXPECT_EQ(print_error(), "pointer 0");
    printer.print_answer = PrinterStandIn::Answer::fail;
    printer.dialog_error = PDERR_NODEVICES;
    EXPECT_EQ(answer("(sw (with-printer (lambda () 1) nil))"), "()");
    EXPECT_EQ(print_error(), "pointer " + std::to_string(PDERR_NODEVICES));
    EXPECT_EQ(printer.calls(), "setup:486 print:10c print:10c");
    // The page set-up: shown with flags 6, its choice carried to the print
    // dialog.
    printer.paper = LETTER;
    printer.scaled = true;
    printer.scale = 50;
    EXPECT_EQ(answer("(send sw do-page-setup)"), "t");
    EXPECT_EQ(print_error(), "integer 0");
    EXPECT_EQ(answer("(get-print-rect :left)"), "72");
    printer.print_answer = PrinterStandIn::Answer::ok;
    EXPECT_EQ(answer("(send sw do-print)"), "t");
    EXPECT_EQ(printer.last_print().hDevMode, printer.device_mode());
    EXPECT_NE(printer.device_mode(), nullptr);
    printer.setup_answer = PrinterStandIn::Answer::fail;
    printer.dialog_error = CDERR_INITIALIZATION;
    EXPECT_EQ(answer("(send sw do-page-setup)"), "()");
    EXPECT_EQ(print_error(), "pointer " + std::to_string(CDERR_INITIALIZATION));
    EXPECT_EQ(printer.calls(), "setup:6 print:10c start-doc:w start-page end-page end-doc setup:6");
}

TEST_F(Printing, AFailingCallAbortsTheJobWithItsCode) {
    PrinterStandIn printer;
    printer.fail(PrinterStandIn::Call::start_doc, 1, -1, 1234);
    EXPECT_EQ(answer("(send sw do-print)"), "()");
    EXPECT_EQ(print_error(), "integer 1234");
    EXPECT_EQ(printer.calls(), "setup:486 print:10c start-doc:w abort-doc delete-dc");
    // EndPage of page 2: every later call of the job fails at once.
    printer.fail(PrinterStandIn::Call::end_page, 2, -7);
    EXPECT_EQ(answer("(sw (with-printer (lambda () (list (next-print-page) (next-print-page) (next-print-page))) nil))"),
              "()");
    EXPECT_EQ(print_error(), "integer -7");
    EXPECT_EQ(printer.calls(), "print:10c start-doc:w start-page end-page start-page end-page abort-doc delete-dc");
    EXPECT_FALSE(print_job_open());
    // Without an open job, nothing is called.
    EXPECT_EQ(answer("(next-print-page)"), "()");
    EXPECT_EQ(printer.calls(), "");
    // A first page that cannot start.
    printer.fail(PrinterStandIn::Call::start_page, 3, -2);
    EXPECT_EQ(answer("(send sw do-print)"), "()");
    EXPECT_EQ(print_error(), "integer -2");
    EXPECT_EQ(printer.calls(), "print:10c start-doc:w start-page abort-doc delete-dc");
}

TEST_F(Printing, AThrowOutOfTheFunctionAbortsTheJobAndGoesOn) {
    PrinterStandIn printer;
    PortRecord before = current_port;
    int32_t depth = events_off_depth;
    EXPECT_EQ(answer("(catch 'out (sw (with-printer (lambda () (paint-rect 0 0 5 5) (throw 'out 42)) nil)))"), "42");
    EXPECT_EQ(print_error(), "integer -1");
    EXPECT_EQ(printer.calls(), "setup:486 print:10c start-doc:w start-page abort-doc delete-dc");
    EXPECT_TRUE(same_port(current_port, before));
    EXPECT_EQ(events_off_depth, depth);
    EXPECT_FALSE(print_job_open());
    // The same out of a print-window method that do-print sends.
    eval_text("(rec (define (print-window _p _f) (throw 'out 'late)))");
    EXPECT_EQ(answer("(catch 'out (send sw do-print))"), "late");
    EXPECT_EQ(print_error(), "integer -1");
    EXPECT_EQ(printer.calls(), "print:10c start-doc:w start-page abort-doc delete-dc");
}

TEST_F(Printing, AJobStartedInsideAnOpenJobIsRefused) {
    PrinterStandIn printer;
    EXPECT_EQ(answer("(sw (with-printer (lambda () (list (send sw do-print) (sw (with-printer (lambda () 1) nil))"
                     " (next-print-page))) nil))"),
              "(() () t)");
    // One dialog, one document; its DC kept until the next dialog.
    EXPECT_EQ(printer.calls(), "setup:486 print:10c start-doc:w start-page end-page start-page end-page end-doc");
    EXPECT_TRUE(printer.dcs_deleted().empty());
    EXPECT_EQ(print_error(), "integer 0");
}

TEST_F(Printing, WithPrinterAndPrintWindowNeedAnOpenedWindow) {
    PrinterStandIn printer;
    expect_error(ERR_TYPE, [] { eval_text("(with-printer (lambda () 1) nil)"); });
    expect_error(ERR_TYPE, [] { eval_text("(send (make-instance rec) print-window nil nil)"); });
    EXPECT_EQ(printer.calls(), "");
}

// ---- the print hooks ----------------------------------------------------------------

class PrintHooksTest : public Printing {
protected:
    void SetUp() override {
        Printing::SetUp();
        eval_text("(define (init-header _r) (note 'init-header _r) '(10 20 300 400))");
        eval_text("(define header-answer '(12 . 8))");
        eval_text("(define (print-header _p) (note 'print-header _p (port-font-selected?)) (select-system-font)"
                  " header-answer)");
        eval_text("(define (print-footer _p) (note 'print-footer _p (port-font-selected?)))");
        eval_text("(define (finalize-print _p) (note 'finalize-print _p))");
    }
};

TEST_F(PrintHooksTest, OnePageAppliesEachHookInTurn) {
    PrinterStandIn printer;
    printer.paper = LETTER;
    printer.min_margins = QUARTER_INCH;
    EXPECT_EQ(answer("(sw (with-printer (lambda () (paginate 1)) nil))"), "t");
    EXPECT_EQ(events(),
              "((init-header (18 18 558 738)) (body (10 20 300 400)) (print-header 1 t) (band 12 8) (print-footer 1 t)"
              " (finalize-print 2))");
    EXPECT_EQ(printer.calls(), "setup:486 print:10c start-doc:w start-page end-page end-doc");
}

TEST_F(PrintHooksTest, APrintHeaderAnswerThatIsNoPairOfIntegersReadsAsNothing) {
    PrinterStandIn printer;
    for (const char* header : {"'x", "'(1 . x)", "nil", "12"}) {
        eval_text((std::string("(set! header-answer ") + header + ")").c_str());
        EXPECT_EQ(answer("(sw (with-printer (lambda () (paginate 1)) nil))"), "t");
        EXPECT_NE(events().find("(band 0 0)"), std::string::npos) << header;
    }
}

TEST_F(PrintHooksTest, APageThatCannotStartEndsThePrintingWithoutFinalizePrint) {
    PrinterStandIn printer;
    printer.fail(PrinterStandIn::Call::start_page, 2, -3);
    EXPECT_EQ(answer("(sw (with-printer (lambda () (paginate 2)) nil))"), "()");
    EXPECT_EQ(events(), "((init-header (0 0 576 731)) (body (10 20 300 400)) (print-header 1 t) (band 12 8)"
                        " (print-footer 1 t))");
    EXPECT_EQ(print_error(), "integer -3");
    // A method of the object's class comes before the global function.
    eval_text("(rec (define (finalize-print _p) (note 'own-finalize _p)))");
    EXPECT_EQ(answer("(sw (with-printer (lambda () (paginate 2)) nil))"), "t");
    EXPECT_NE(events().find("(own-finalize 3)"), std::string::npos);
}

TEST_F(PrintHooksTest, AThrowOutOfAHookEndsTheJobAndPutsEverythingBack) {
    PrinterStandIn printer;
    eval_text("(define (print-footer _p) (throw 'out 'footer))");
    PortRecord before = current_port;
    int32_t depth = events_off_depth;
    ASSERT_TRUE(start_print_job(sys));
    ASSERT_TRUE(next_print_page());
    EXPECT_EQ(answer("(catch 'out (sw (paginate 1)))"), "footer");
    EXPECT_FALSE(print_job_open());
    EXPECT_EQ(print_error(), "integer -1");
    EXPECT_EQ(printer.calls(), "setup:486 print:10c start-doc:w start-page abort-doc delete-dc");
    EXPECT_TRUE(same_port(current_port, before));
    EXPECT_EQ(events_off_depth, depth);
    EXPECT_EQ(sys->origin_offset.x, 0);
    EXPECT_EQ(sys->origin_offset.y, 0);
    EXPECT_EQ(sys->font, nullptr);
}

}  // namespace
