// A table painted on real WM_PAINT messages and read back: fills, borders,
// grid lines and marks against pixels computed without GDI, texts against
// draw_text_box of the rect they should take, the painter and the
// properties it is called with, the title bands as the pixels move, and a
// throw out of the painter.
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/send.h"
#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "graphics/geometry.h"
#include "graphics/text_box.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/table_fixture.h"
#include "ui/events/painting.h"
#include "ui/window/window_port.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint32_t BLUE = rgb_pixel(0, 0, 255);
constexpr uint32_t YELLOW = rgb_pixel(255, 255, 0);
constexpr uint32_t RED = rgb_pixel(255, 0, 0);

// The table "t" at (10, 10) of the system window, 180 x 80.
class TablePainting : public TableTest {
protected:
    TableObject* open(const std::string& properties) {
        open_shown_tree();
        return open_table("t", "s", ":position '(10 . 10) :size '(80 . 180) " + properties);
    }
    // The table's area of the system window as the screen holds it.
    static void capture_table(TableObject* t, DibSurface& into) {
        HDC screen = GetDC(t->system_window->hwnd);
        POINT at{0, 0};
        MapWindowPoints(t->hwnd, t->system_window->hwnd, &at, 1);
        BitBlt(into.dc(), 0, 0, into.width(), into.height(), screen, at.x, at.y, SRCCOPY);
        ReleaseDC(t->system_window->hwnd, screen);
        GdiFlush();
    }
    // Texts drawn directly, in the table's font and colour, into a white
    // surface of the table's size.
    struct Text {
        const char* text;
        RECT box;
        int16_t alignment;
    };
    static void draw_texts(TableObject* t, DibSurface& into, std::initializer_list<Text> texts) {
        PortOnDc port(t, into.dc());
        PortFont font(t, t->window_font);
        SetBkMode(into.dc(), TRANSPARENT);
        t->RGBForeColor(RGBColor{0, 0, 0});
        for (const Text& x : texts) {
            draw_text_box(t, x.text, static_cast<uint32_t>(std::strlen(x.text)), x.box, x.alignment, true);
        }
        GdiFlush();
    }
    void check_title_bands(const std::string& titles);
};

}  // namespace

TEST_F(TablePainting, FillsBordersMarksAndGridLinesLieWhereTheGeometryPutsThem) {
    TableObject* t = open(
        ":table? t :cell-size '(20 . 40) :content '((() () () ()) (() () () ()) (() () () ()))"
        " :column-properties '(() (:color (0 0 65535)))"
        " :cell-properties '((() () (:top-border? t :left-border? t :color-fore (65535 0 0))))");
    tell_table("t", "set-vertical-lines? t");
    tell_table("t", "set-horizontal-lines? t");
    tell_table("t", "set-selection '((1 . 1))");
    repaint(sys);
    DibSurface drawn(180, 80);
    capture_table(t, drawn);
    ReferenceImage expected(180, 80);
    expected.fill_rect(40, 0, 80, 60, BLUE);
    // The mark, one pixel short of the grid lines, inverts the blue.
    expected.fill_rect(40, 20, 79, 39, YELLOW);
    expected.line(80, 0, 119, 0, RED);
    expected.line(80, 0, 80, 19, RED);
    for (int x : {0, 40, 80, 120}) expected.line(x, 0, x, 79, BLACK);
    for (int y : {20, 40, 60}) expected.line(0, y, 179, y, BLACK);
    EXPECT_EQ(image_difference(drawn, expected), "");
}

TEST_F(TablePainting, TextFlowsIntoTheEmptyCellsBesideItByItsAlignment) {
    TableObject* t = open(
        ":table? t :cell-size '(20 . 40)"
        " :content '((\"left\" () () \"x\") (() () () \"right\") (() \"mid\" () ()))"
        " :cell-properties '(() (() () () (:alignment 3)) (() (:alignment 1)))");
    repaint(sys);
    DibSurface drawn(180, 80), expected(180, 80);
    capture_table(t, drawn);
    draw_texts(t, expected,
               {{"left", RECT{3, 0, 117, 20}, 0}, {"x", RECT{123, 0, 157, 20}, 0},
                {"right", RECT{3, 20, 157, 40}, 3}, {"mid", RECT{43, 40, 77, 60}, 1}});
    EXPECT_EQ(image_difference(drawn, expected), "");
}

TEST_F(TablePainting, ThePainterIsCalledForEveryCellWithWhatTheFirstLevelHoldingAKeyGives) {
    open(":table? t :cell-size '(20 . 60) :content '((a b) (c d) (e f) (g h) (i j))"
         " :column-properties (list (list :string (lambda (_v) (list 'column _v))))"
         " :row-properties (list (list :string (lambda (_v) (list 'row _v))) (list :string (lambda (_v) (list 'row _v)))"
         "  '(:left-margin 1 :string))"
         " :global-properties (list :left-margin 7 :string (lambda (_v) (list 'global _v)))");
    eval_text("(set! cell-painter (lambda (_v _c _r) (note 'cell _v _c _r)))");
    repaint(sys);
    // Four rows show; column 0 takes its column's function, column 1 the
    // row's where its row has one. Row 2's odd list holds the key with no
    // value: no function, and the global one is not reached.
    EXPECT_EQ(events(),
              "((paint s (0 0 200 100)) (cell (column a) 0 0) (cell (row b) 1 0) (cell (column c) 0 1) (cell (row d) 1 1)"
              " (cell (column e) 0 2) (cell f 1 2) (cell (column g) 0 3) (cell (global h) 1 3))");
    EXPECT_EQ(printed(tell_table("t", "get-cell 1 0")), "b");
}

TEST_F(TablePainting, AnEmptyCellStillGetsItsBordersAndDrawingOffPaintsNothing) {
    TableObject* t = open(":table? t :cell-size '(20 . 40) :content '((() ()))"
                          " :global-properties '(:bottom-border? t :right-border? t :color (0 0 65535))");
    repaint(sys);
    DibSurface drawn(180, 80);
    capture_table(t, drawn);
    ReferenceImage expected(180, 80);
    expected.fill_rect(0, 0, 80, 20, BLUE);
    for (int x : {0, 40}) {
        expected.line(x, 19, x + 39, 19, BLACK);
        expected.line(x + 39, 0, x + 39, 19, BLACK);
    }
    EXPECT_EQ(image_difference(drawn, expected), "");
    tell_table("t", "set-draw? nil");
    repaint(sys);
    capture_table(t, drawn);
    EXPECT_EQ(image_difference(drawn, ReferenceImage(180, 80)), "");
}

// Every cell shows its column and row; after each scroll the screen is what
// a whole repaint draws.
void TablePainting::check_title_bands(const std::string& titles) {
    TableObject* t = open(":table? t :cell-size '(20 . 40) :bounds '(10 . 10) :global-properties '(:left-border? t) " +
                          titles);
    eval_text("(set! cell-painter (lambda (_v _c _r) ((obj-table paint-cell) (list _c _r) _c _r)))");
    repaint(sys);
    for (const char* step : {"scroll 1 1 t", "scroll 0 2 t", "scroll 2 0 t", "scroll -1 -2 t"}) {
        tell_table("t", step);
        DibSurface moved(180, 80), painted(180, 80);
        capture_table(t, moved);
        repaint(sys);
        capture_table(t, painted);
        EXPECT_EQ(image_difference(moved, painted), "") << step;
    }
}

TEST_F(TablePainting, TitleColumnsAndRowsStayInPlaceAsThePixelsMove) {
    check_title_bands(":column-properties '((:title? t)) :row-properties '((:title? t))");
}

TEST_F(TablePainting, TitleRowsStayInPlaceAsThePixelsMoveAcrossAndDown) {
    check_title_bands(":row-properties '((:title? t))");
}

TEST_F(TablePainting, AViewNarrowerThanItsColumnsPaintsNothingBeyondIt) {
    TableObject* t = open(":table? t :cell-size '(20 . 0) :column-widths '(70 70 70) :content '((1 2 3))"
                          " :global-properties '(:color (0 0 65535))");
    EXPECT_EQ(printed(tell_table("t", "cell-rect 2 0")), "(140 0 210 20)");
    repaint(sys);
    POINT at{0, 0};
    MapWindowPoints(t->hwnd, sys->hwnd, &at, 1);
    EXPECT_EQ(screen_pixel(sys->hwnd, at.x + 179, at.y + 5), BLUE);
    EXPECT_EQ(screen_pixel(sys->hwnd, at.x + 180, at.y + 5), WHITE);
}

TEST_F(TablePainting, ANewContentRepaintsOnlyTheCellsThatChangedOnTheScreen) {
    TableObject* t = open(":cell-size '(20 . 0) :content '(\"a\" \"b\" \"c\" \"d\" \"e\" \"f\")");
    tell_table("t", "set-selection 2");
    pump_paints();
    // c keeps its screen row: the same rows show, nothing to repaint.
    tell_table("t", "set-content-no-flicker '(\"z\" \"a\" \"b\" \"c\" \"d\" \"e\" \"f\") nil");
    EXPECT_EQ(printed(tell_table("t", "top-visible-row")), "1");
    EXPECT_EQ(printed(tell_table("t", "get-selection")), "(3)");
    EXPECT_TRUE(EmptyRect(update_rect(sys->hwnd)));
    // b changed in place: its row alone.
    tell_table("t", "set-content-no-flicker '(\"z\" \"a\" \"B\" \"c\" \"d\" \"e\" \"f\") nil");
    POINT at{0, 0};
    MapWindowPoints(t->hwnd, sys->hwnd, &at, 1);
    RECT r = update_rect(sys->hwnd);
    EXPECT_EQ(r.left, at.x);
    EXPECT_EQ(r.top, at.y + 20);
    EXPECT_EQ(r.bottom, at.y + 40);
    EXPECT_EQ(printed(tell_table("t", "get-selection")), "(3)");
}

TEST_F(TablePainting, AKeyFunctionThatThrowsLeavesTheTableDrawingItsNewContent) {
    TableObject* t = open(":table? t :cell-size '(20 . 40) :content '((a b) (c d))");
    pump_paints();
    EXPECT_EQ(printed(eval_text("(catch 'out (send (window-named 't test-kept-windows) set-content-no-flicker"
                                " '((x y)) (lambda (_r) (throw 'out 'thrown))))")),
              "thrown");
    EXPECT_EQ(printed(tell_table("t", "get-content")), "((x y))");
    EXPECT_EQ(printed(tell_table("t", "get-draw?")), "t");
    // The content went in unseen: the whole view is to paint again.
    POINT at{0, 0};
    MapWindowPoints(t->hwnd, sys->hwnd, &at, 1);
    RECT r = update_rect(sys->hwnd);
    EXPECT_EQ(r.left, at.x);
    EXPECT_EQ(r.top, at.y);
    EXPECT_EQ(r.right, at.x + t->view_rect.right);
    EXPECT_EQ(r.bottom, at.y + t->view_rect.bottom);
}

TEST_F(TablePainting, AThrowOutOfThePainterLeavesThePortAsItWas) {
    TableObject* t = open(":table? t :cell-size '(20 . 40) :content '((a b) (c d))"
                          " :cell-properties '((() (:font (\"Courier New\" 20 1))))");
    eval_text("(set! cell-painter (lambda (_v _c _r) (if (eq? _v 'b) (throw 'out _v))))");
    WindowFocus focus(t);
    HDC dc = current_port.dc;
    ASSERT_NE(dc, nullptr);
    ClipRect(RECT{-5, -5, 190, 90});
    HRGN clip_before = CreateRectRgn(0, 0, 0, 0);
    GetClipRgn(dc, clip_before);
    HGDIOBJ font_before = GetCurrentObject(dc, OBJ_FONT);
    UINT align_before = GetTextAlign(dc);
    int mode_before = GetBkMode(dc);
    RGBColor fore_before = t->GetForeColor();
    PortRecord port_before = current_port;
    {
        // The throw finds its catch; the painting's send keeps it for the
        // pump.
        CatchFrame out;
        out.tag = sym("out");
        out.link();
        draw_window(t, t->bounds, false, false);
    }
    EXPECT_EQ(printed(deferred_throw.value), "b");
    deferred_throw = DeferredThrow{};
    HRGN clip_after = CreateRectRgn(0, 0, 0, 0);
    GetClipRgn(dc, clip_after);
    EXPECT_TRUE(EqualRgn(clip_before, clip_after));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font_before);
    EXPECT_EQ(GetTextAlign(dc), align_before);
    EXPECT_EQ(GetBkMode(dc), mode_before);
    EXPECT_EQ(t->GetForeColor().red, fore_before.red);
    EXPECT_EQ(current_port.dc, port_before.dc);
    EXPECT_EQ(current_port.port_object, port_before.port_object);
    DeleteObject(clip_before);
    DeleteObject(clip_after);
}
