// A table printed page by page through the printer stand-in: the hooks
// around each page, the cells each page takes (title rows and columns
// repeated, breaks, unbreakable rows and columns, column bands), where the
// rows land on the page, a page that cannot start, a throw out of a hook
// with the screen's port and the table's geometry put back, and a window
// destroyed by a hook, the painter or its paint.
#include <cstring>
#include <string>

#include "core/event_poll.h"
#include "core/eval.h"
#include "graphics/current_port.h"
#include "tests/support/forms.h"
#include "tests/support/freed_storage.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/printer_stand_in.h"
#include "tests/support/ui/table_fixture.h"
#include "ui/events/print_job.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint32_t BLUE = rgb_pixel(0, 0, 255);

// The hooks log; init-header answers a body of 200 x 100 at (10, 20),
// print-header header-answer; the painter logs (page-cell value column
// row) and draws the default cell.
class TablePrinting : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        open_shown_tree();
        define_hooks();
    }
    // The logging hooks and painter.
    static void define_hooks() {
        eval_text("(define (init-header _r) (note 'init-header _r) '(10 20 210 120))");
        eval_text("(define header-answer '(0 . 0))");
        eval_text("(define (print-header _p) (note 'print-header _p) header-answer)");
        eval_text("(define (print-footer _p) (note 'print-footer _p))");
        eval_text("(define (finalize-print _p) (note 'finalize-print _p))");
        eval_text("(set! cell-painter (lambda (_v _c _r) (note 'cell _v) ((obj-table paint-cell) _v _c _r)))");
    }
    TableObject* open(const std::string& properties, const char* name = "t") {
        return open_table(name, "s", ":position '(10 . 10) :size '(80 . 180) " + properties);
    }
    // print-window at the page's corner inside with-printer, and its answer.
    static std::string print(const char* name = "t") {
        return printed(eval_text(("((window-named '" + std::string(name) +
                                  " test-kept-windows) (with-printer (lambda () (print-window '(0 . 0) nil)) nil))")
                                     .c_str()));
    }
};

const char* const TEN_ROWS = ":cell-size '(20 . 0) :content '(0 1 2 3 4 5 6 7 8 9)";

}  // namespace

TEST_F(TablePrinting, OnePageAppliesEachHookOnceAndAnswersTheBottomOfItsLastRow) {
    PrinterStandIn printer;
    open(":cell-size '(20 . 0) :content '(a b c)");
    EXPECT_EQ(print(), "80");
    EXPECT_EQ(events(), "((init-header (0 0 576 731)) (print-header 1) (cell a) (cell b) (cell c) (print-footer 1)"
                        " (finalize-print 2))");
    EXPECT_EQ(printer.page_count(), 1);
}

TEST_F(TablePrinting, ATitleRowRepeatsOnEveryPageAndTheRowsLandBelowIt) {
    PrinterStandIn printer;
    open(std::string(TEN_ROWS) + " :row-properties '((:title? t) () () () () (:color (0 0 65535)))");
    EXPECT_EQ(print(), "60");
    EXPECT_EQ(events(),
              "((init-header (0 0 576 731)) (print-header 1) (cell 0) (cell 1) (cell 2) (cell 3) (cell 4)"
              " (print-footer 1) (print-header 2) (cell 0) (cell 5) (cell 6) (cell 7) (cell 8) (print-footer 2)"
              " (print-header 3) (cell 0) (cell 9) (print-footer 3) (finalize-print 4))");
    ASSERT_EQ(printer.page_count(), 3);
    // Row 5 is the first below the title on page 2, in the body at (10, 20).
    EXPECT_EQ(printer.page(1).pixel(150, 40), BLUE);
    EXPECT_EQ(printer.page(1).pixel(150, 59), BLUE);
    EXPECT_EQ(printer.page(1).pixel(150, 39), WHITE);
    EXPECT_EQ(printer.page(1).pixel(150, 60), WHITE);
    EXPECT_EQ(printer.page(0).pixel(150, 45), WHITE);
}

TEST_F(TablePrinting, BreaksStartPagesAndUnbreakableRowsMoveWithTheRowsBeforeThem) {
    PrinterStandIn printer;
    // The header and footer take 10 each: four rows a page. Page 1 ends
    // before its break; page 2 would end just before 6, so 5 goes on with it.
    eval_text("(set! header-answer '(10 . 10))");
    open(std::string(TEN_ROWS) + " :row-properties '(() () (:page-break? t) () () () (:unbreakable? t))");
    print();
    EXPECT_EQ(events(),
              "((init-header (0 0 576 731)) (print-header 1) (cell 0) (cell 1) (print-footer 1) (print-header 2)"
              " (cell 2) (cell 3) (cell 4) (print-footer 2) (print-header 3) (cell 5) (cell 6) (cell 7) (cell 8)"
              " (print-footer 3) (print-header 4) (cell 9) (print-footer 4) (finalize-print 5))");
}

TEST_F(TablePrinting, ColumnsPrintInBandsWithTheirTitleColumn) {
    PrinterStandIn printer;
    // 200 wide: five columns of 40, the title column and four more; the
    // band would end just before column 5, which holds :unbreakable?, so
    // it ends before column 4.
    open(":table? t :cell-size '(20 . 40) :content '((a b c d e f g) (h i j k l m n))"
         " :column-properties '((:title? t) () () () () (:unbreakable? t))");
    EXPECT_EQ(print(), "60");
    EXPECT_EQ(events(),
              "((init-header (0 0 576 731)) (print-header 1) (cell a) (cell h) (cell b) (cell c) (cell d) (cell i)"
              " (cell j) (cell k) (print-footer 1) (print-header 2) (cell a) (cell h) (cell e) (cell f) (cell g)"
              " (cell l) (cell m) (cell n) (print-footer 2) (finalize-print 3))");
    // A column holding :page-break? starts a band unless it is its first.
    open(":table? t :cell-size '(20 . 40) :content '((a b c d))"
         " :column-properties '((:page-break? t) () (:page-break? t))", "u");
    EXPECT_EQ(print("u"), "40");
    EXPECT_EQ(events(),
              "((init-header (0 0 576 731)) (print-header 1) (cell a) (cell b) (print-footer 1) (print-header 2)"
              " (cell c) (cell d) (print-footer 2) (finalize-print 3))");
}

TEST_F(TablePrinting, APageThatCannotStartEndsThePrintingWithNil) {
    PrinterStandIn printer;
    printer.fail(PrinterStandIn::Call::start_page, 2, -3);
    open(TEN_ROWS);
    EXPECT_EQ(print(), "()");
    std::string log = events();
    EXPECT_NE(log.find("(print-footer 1)"), std::string::npos) << log;
    EXPECT_EQ(log.find("print-header 2"), std::string::npos) << log;
    EXPECT_EQ(log.find("finalize-print"), std::string::npos) << log;
}

TEST_F(TablePrinting, AThrowOutOfAHookPutsThePortAndTheGeometryBack) {
    PrinterStandIn printer;
    TableObject* t = open(TEN_ROWS);
    tell_table("t", "scroll 0 3 nil");
    eval_text("(define (print-header _p) (if (= _p 2) (throw 'out 'header) header-answer))");
    PortRecord before = current_port;
    int32_t depth = events_off_depth;
    RECT view = t->view_rect;
    int32_t top = t->top_row, last = t->last_row;
    EXPECT_EQ(printed(eval_text("(catch 'out ((window-named 't test-kept-windows)"
                                " (with-printer (lambda () (print-window '(0 . 0) nil)) nil)))")),
              "header");
    EXPECT_EQ(std::memcmp(&current_port, &before, sizeof before), 0);
    EXPECT_EQ(events_off_depth, depth);
    EXPECT_TRUE(EqualRect(&t->view_rect, &view));
    EXPECT_EQ(t->top_row, top);
    EXPECT_EQ(t->last_row, last);
    EXPECT_EQ(t->top_column, 0);
    EXPECT_EQ(t->font, nullptr);
    EXPECT_FALSE(print_job_open());
    EXPECT_EQ(printed(eval_text("Print-Error")), "-1");
}

TEST_F(TablePrinting, AWindowDestroyedWhilePrintingIsNotTouchedOnceFreed) {
    // Each case destroys victim (a table, then the window s holding them)
    // from inside the print of do-print; the printing goes on reading the
    // window, and must be over before its storage is given back.
    struct Case {
        const char* definition;
        bool the_window;    // victim is s, not the table
        const char* heard;  // what the hooks logged
    } cases[] = {
        {"(define (init-header _r) (send victim destroy) '(10 20 210 120))", false, "()"},
        {"(define (print-header _p) (send victim destroy) header-answer)", false, "((init-header (0 0 576 731)))"},
        {"(define (print-footer _p) (send victim destroy))", false,
         "((init-header (0 0 576 731)) (print-header 1) (cell 0) (cell 1) (cell 2) (cell 3) (cell 4))"},
        {"(set! cell-painter (lambda (_v _c _r) (note 'cell _v) (send victim destroy)))", false,
         "((init-header (0 0 576 731)) (print-header 1) (cell 0))"},
        {"(set! paint-action (lambda (_n) (if (eq? _n 's) (send victim destroy))))", true,
         "((paint s (0 0 200 100)) (destroy s))"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "t" + std::to_string(n++);
        define_hooks();
        TableObject* t = open(TEN_ROWS, name.c_str());
        const char* victim = c.the_window ? "s" : name.c_str();
        eval_text(("(define victim (window-named '" + std::string(victim) + " test-kept-windows))").c_str());
        WindowObject* w = window_of(eval_text("victim"));
        PrinterStandIn printer;
        {
            eval_text(c.definition);
            PoisonedStorage storage(w, c.the_window ? sizeof(WindowObject) : sizeof(*t));
            eval_text("(send victim do-print)");
            // Nothing sent once the table is gone.
            EXPECT_EQ(events(), c.heard) << c.definition;
            EXPECT_EQ(eval_text("(send victim object-opened?)"), nil) << c.definition;
            EXPECT_TRUE(storage.freed()) << c.definition;
            EXPECT_TRUE(storage.still_poisoned()) << c.definition;
        }
        EXPECT_FALSE(print_job_open()) << c.definition;
        EXPECT_EQ(current_port.print_port, nullptr) << c.definition;
    }
}
