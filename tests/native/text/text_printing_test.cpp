// Printing styled text on the printer stand-in: the hooks around each
// page, the pages cut by height, by ETX and around keep-together blocks,
// where each page's ink lies, and the screen's layout, port and events
// put back however the printing ends.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/event_poll.h"
#include "core/eval.h"
#include "graphics/current_port.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/text/text_fixture.h"
#include "tests/support/ui/printer_stand_in.h"
#include "text/line_geometry.h"
#include "text/text_attributes.h"
#include "text/text_buffer.h"
#include "text/text_selection.h"
#include "ui/events/print_job.h"

namespace tolvar::test {
namespace {

// The body answered by init-header: 200 wide, 90 high from (10, 20).
constexpr int BODY_LEFT = 10, BODY_TOP = 20, BODY_RIGHT = 210;
constexpr int LINE = 15;  // the fixed metrics' line at size 12

class TextPrinting : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        open_text_tree();
        t = open_text("t", ":size '(100 . 150)");
        eval_text("(define header-answer '(10 . 5))");
        eval_text("(define (init-header _r) (tnote 'init-header _r) '(10 20 210 110))");
        eval_text("(define (print-header _p) (tnote 'print-header _p) header-answer)");
        eval_text("(define (print-footer _p) (tnote 'print-footer _p))");
        eval_text("(define (finalize-print _p) (tnote 'finalize-print _p))");
    }
    // The text printed at the page's corner in a job of its own: the
    // answer of print-window, printed.
    std::string print() {
        return printed(eval_text("((window-named 't test-kept-windows) (with-printer (lambda () (print-window '(0 . 0)"
                                 " nil)) nil))"));
    }
    // The bands of lines (counted from the body's top below the header)
    // that hold ink on each page.
    static std::string inked_lines(const PrinterStandIn& printer, int header = 10) {
        std::string out;
        for (int p = 0; p < printer.page_count(); ++p) {
            std::set<int> bands;
            const DibSection& page = printer.page(p);
            for (int y = 0; y < page.height(); ++y) {
                for (int x = 0; x < page.width(); ++x) {
                    if (page.pixel(x, y) == WHITE) continue;
                    int top = BODY_TOP + header;
                    bands.insert(y < top || x < BODY_LEFT || x >= BODY_RIGHT ? -1 : (y - top) / LINE);
                    break;
                }
            }
            out += "(";
            for (int b : bands) out += (out.back() == '(' ? "" : " ") + std::to_string(b);
            out += ")";
        }
        return out;
    }
    // The screen's layout as it was: wrap width, lines, scroll.
    void expect_screen_layout(int32_t wrap, int32_t scroll) {
        EXPECT_EQ(t->wrap_width, wrap);
        EXPECT_EQ(t->scroll_v, scroll);
        EXPECT_EQ(lines_differ_from_layout(*t), "");
        EXPECT_EQ(broken_invariants(*t), "");
    }
    // Only [a, b) kept together (set-text keeps the first run's style).
    void keep_together(int32_t a, int32_t b) {
        AttributeChange keep{TextAttribute::STYLE};
        keep.mask = STYLE_KEEP_TOGETHER;
        text_set_selection(*t, 0, t->length);
        text_apply_attribute(*t, keep);
        keep.bits = STYLE_KEEP_TOGETHER;
        text_set_selection(*t, a, b);
        text_apply_attribute(*t, keep);
        text_set_selection(*t, 0, 0);
    }
    static std::string lines(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += (i ? "\r" : "") + std::string(i % 2 ? "mm" : "xx");
        return s;
    }

    TextObject* t = nullptr;
};

TEST_F(TextPrinting, AShortTextPrintsOnePage) {
    PrinterStandIn printer;
    set_text(*t, "xx\rmm");
    sends();
    // The body's top, the header, the text's two lines.
    EXPECT_EQ(print(), std::to_string(BODY_TOP + 10 + 2 * LINE));
    EXPECT_EQ(sends(), "((init-header (0 0 576 731)) (print-header 1) (print-footer 1) (finalize-print 2))");
    EXPECT_EQ(printer.page_count(), 1);
    EXPECT_EQ(inked_lines(printer), "(0 1)");
    expect_screen_layout(150, 0);
}

// 75 pixels under the header and above the footer hold five lines.
TEST_F(TextPrinting, PagesEndByHeightAndAfterAnEtx) {
    struct Case {
        std::string text;
        int pages;
        std::string inked;
        int last_lines;
    } cases[] = {
        {lines(12), 3, "(0 1 2 3 4)(0 1 2 3 4)(0 1)", 2},
        {"xx\rmm\x03xx\rmm", 2, "(0 1)(0 1)", 2},
        {"xx\x03mm\rxx\rmm", 2, "(0)(0 1 2)", 3},
        {lines(5), 1, "(0 1 2 3 4)", 5},
    };
    for (const Case& c : cases) {
        PrinterStandIn printer;
        set_text(*t, c.text);
        sends();
        EXPECT_EQ(print(), std::to_string(BODY_TOP + 10 + c.last_lines * LINE)) << c.text;
        EXPECT_EQ(printer.page_count(), c.pages);
        EXPECT_EQ(inked_lines(printer), c.inked) << c.text;
        EXPECT_NE(sends().find("(finalize-print " + std::to_string(c.pages + 1) + ")"), std::string::npos);
    }
}

// A keep-together block the page end would cut goes to the next page
// whole, unless it starts on the page's first line; one begun inside the
// page's last line counts, one ending at the page's end is not cut.
TEST_F(TextPrinting, KeepTogetherBlocksAreNotCut) {
    struct Case {
        int32_t from, to;  // the block, in offsets of lines(8): line k starts at 3k
        std::string inked;
    } cases[] = {
        {9, 20, "(0 1 2)(0 1 2 3 4)"},      // lines 3 to 6
        {0, 20, "(0 1 2 3 4)(0 1 2)"},      // from the first line: cut
        {13, 17, "(0 1 2 3)(0 1 2 3)"},     // inside line 4 to line 5
        {6, 15, "(0 1 2 3 4)(0 1 2)"},      // lines 2 to 4, with its CR: ends at the page's end
        {1, 2, "(0 1 2 3 4)(0 1 2)"},       // on one line
    };
    for (const Case& c : cases) {
        PrinterStandIn printer;
        set_text(*t, lines(8));
        keep_together(c.from, c.to);
        print();
        EXPECT_EQ(inked_lines(printer), c.inked) << c.from << " " << c.to;
        expect_screen_layout(150, 0);
    }
}

TEST_F(TextPrinting, ALineTallerThanTheBodyIsPrintedAlone) {
    PrinterStandIn printer;
    set_text(*t, "xx\rmm\rxx");
    AttributeChange big{TextAttribute::SIZE};
    big.size = 100;
    text_set_selection(*t, 3, 5);
    text_apply_attribute(*t, big);
    sends();
    EXPECT_EQ(print(), std::to_string(BODY_TOP + 10 + LINE));
    EXPECT_EQ(printer.page_count(), 3);
    EXPECT_NE(sends().find("(finalize-print 4)"), std::string::npos);
}

// A failing page start, a throw out of a hook, a hook that destroys the
// view: the printing stops, the screen's layout and scroll, the port and
// the events-off depth as they were.
TEST_F(TextPrinting, EveryWayOutPutsTheScreenBack) {
    // Lines that wrap in the view, 150 wide, and not on the page: printing
    // lowers the scroll limit below the scroll.
    std::string text;
    for (int i = 0; i < 30; ++i) text += (i ? "\r" : "") + std::string("xxxx xxxx xxxx xxxx xxxx xxxx");
    set_text(*t, text);
    ASSERT_EQ(t->line_count, 60);
    t->scroll_v = 600;
    PortRecord port = current_port;
    int32_t depth = events_off_depth;
    {
        PrinterStandIn printer;
        printer.fail(PrinterStandIn::Call::start_page, 2, -3);
        sends();
        EXPECT_EQ(print(), "()");
        EXPECT_EQ(sends(), "((init-header (0 0 576 731)) (print-header 1) (print-footer 1))");
        expect_screen_layout(150, 600);
    }
    {
        PrinterStandIn printer;
        eval_text("(define (print-header _p) (if (= _p 2) (throw 'out 'thrown) header-answer))");
        EXPECT_EQ(printed(eval_text("(catch 'out ((window-named 't test-kept-windows) (with-printer (lambda ()"
                                    " (print-window '(0 . 0) nil)) nil)))")),
                  "thrown");
        expect_screen_layout(150, 600);
        EXPECT_FALSE(print_job_open());
    }
    EXPECT_EQ(std::memcmp(&port, &current_port, sizeof port), 0);
    EXPECT_EQ(events_off_depth, depth);
    {
        PrinterStandIn printer;
        eval_text("(define (print-header _p) (send (window-named 't test-kept-windows) destroy) header-answer)");
        EXPECT_EQ(print(), "()");
        EXPECT_FALSE(text_has_storage(*t));
    }
    EXPECT_EQ(events_off_depth, depth);
}

}  // namespace
}  // namespace tolvar::test
