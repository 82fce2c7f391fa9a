// A table of 1,000 rows beside one of 100,000: filled with a list of
// strings (set-content), a page scrolled near the top and near the end
// (its pixels moved and the rows uncovered painted at once), one paint of
// its view beside the same GDI calls made directly and beside the paint of
// its window with the table's drawing off, and a key typed ahead to a row
// near the top. Only the fill should grow with the rows.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "bench/frame_bench_support.h"
#include "core/rooted_value.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "ui/controls/table_object.h"

using namespace tolvar;
using bench::per_second;

namespace {

constexpr int WIDTH = 380, HEIGHT = 300, ROW = 20;

// A table view of 380 x 300 in a system window, rows 20 high, the default
// painter and marks; rows holds n strings "r" followed by n + i.
const std::string table_prelude = std::string(R"(
(define (symbolic-alignment _v) _v)
(define tab (new-class 'tab obj-table))
(tab )") + bench::window_slots + R"(
     (defslot size :default '(300 . 380)) (defslot erase? :default t) (defslot table? :default nil)
     (defslot bounds :default nil) (defslot content :default nil) (defslot cell-size :default '(20 . 0))
     (defslot column-widths :default nil) (defslot select-row? :default nil) (defslot select-outside? :default nil)
     (defslot multi-select? :default nil) (defslot modifiers? :default nil) (defslot global-properties :default nil)
     (defslot column-properties :default nil) (defslot row-properties :default nil)
     (defslot cell-properties :default nil))
(tab (define (frame-width) 1) (define (show-event) nil) (define (hide-event) nil) (define (expose) nil)
     (define (deexpose) nil) (define (activate-focus) nil) (define (deactivate-focus) nil)
     (define (adjust-scroll) nil) (define (select _v) nil))
(win (define (window-paint) nil) (define (frame-width) 1) (define (show-event) nil) (define (hide-event) nil)
     (define (expose) nil) (define (deexpose) nil) (define (activate-focus) nil) (define (deactivate-focus) nil))
(define (make-window _class _parent _where _size)
  (define w (make-instance _class))
  (w (set! parent _parent) t)
  (send w link-object)
  (send w set-constructor (list (list 'config (list :position _where :size _size))))
  (send w open)
  (send w show)
  w)
(define root (make-window win nil '(0 . 0) '(0 . 0)))
(define desk (make-window win root '(0 . 0) '(420 . 520)))
(define sys (make-window win desk '(0 . 0) '(300 . 380)))
(define table (make-window tab sys '(0 . 0) '(300 . 380)))
(define (rows _n) (let ((_l nil) (_i _n)) (while (> _i 0) (set! _i (- _i 1))
  (set! _l (cons (string-append "r" (string (+ _n _i))) _l))) _l))
)";

// Every key is a second after the one before: each starts a new prefix.
uint32_t clock_ms = 0;
uint32_t spaced_keys() { return clock_ms += 2000; }

// What one paint of the view asks of GDI without the table: the erase, the
// font made and selected, and for each row shown its clip, its text
// measured and drawn, the clip put back.
void direct_paint(HWND hwnd, int first_row) {
    HDC dc = GetDC(hwnd);
    RECT all{0, 0, WIDTH, HEIGHT};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    LOGFONTA lf{};
    lf.lfHeight = -12;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    for (int r = 0; r < HEIGHT / ROW + 1; ++r) {
        char text[16];
        int n = std::snprintf(text, sizeof text, "r%d", first_row + r);
        int had = GetClipRgn(dc, saved);
        IntersectClipRect(dc, 3, r * ROW, WIDTH - 3, r * ROW + ROW);
        SIZE size;
        GetTextExtentPoint32A(dc, text, n, &size);
        TextOutA(dc, 3, r * ROW, text, n);
        SelectClipRgn(dc, had == 1 ? saved : nullptr);
    }
    DeleteObject(saved);
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(hwnd, dc);
}

struct Figures {
    double fill, scroll_top, scroll_end, paint_top, paint_end, type_ahead;
};

Figures measure(TableObject* t, int32_t n) {
    Figures f{};
    bench::eval_text("(define listed (rows " + std::to_string(n) + "))");
    RootedValue list(symbol_global_value(define_global("listed", no_value)));
    f.fill = per_second(n >= 100000 ? 5 : 100, [&](int) { t->set_content(list); });
    HWND system = t->system_window->hwnd;
    auto paint = [&] {
        InvalidateRect(system, nullptr, FALSE);
        UpdateWindow(system);
    };
    const int32_t page = HEIGHT / ROW;
    // Down a page and back, at the top and near the end.
    t->scroll(0, 10, true);
    f.scroll_top = per_second(100, [&](int i) { t->scroll(0, i % 2 ? -page : page, true); });
    f.paint_top = per_second(100, [&](int) { paint(); });
    t->scroll(0, n - 50 - t->top_row, true);
    f.scroll_end = per_second(100, [&](int i) { t->scroll(0, i % 2 ? -page : page, true); });
    f.paint_end = per_second(100, [&](int) { paint(); });
    t->scroll(0, -t->top_row, true);
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, spaced_keys);
    f.type_ahead = per_second(200, [&](int) { t->key_down('r'); });
    return f;
}

}  // namespace

int main() {
    return bench::run_under_frame([] {
        bench::eval_text(bench::window_class_prelude);
        bench::eval_text(table_prelude);
        TableObject* t = table_object_of(symbol_global_value(define_global("table", no_value)));
        Figures small = measure(t, 1000), large = measure(t, 100000);
        HWND system = t->system_window->hwnd;
        double direct = per_second(100, [&](int) { direct_paint(system, 10); });
        auto row = [](const char* what, double a, double b) {
            std::printf("%-44s %12.1f/s %12.1f/s   (%.2f)\n", what, a, b, b / a);
        };
        std::printf("%-44s %14s %14s\n", "", "1,000 rows", "100,000 rows");
        row("fill: set-content of a list of strings", small.fill, large.fill);
        row("a page scrolled near the top", small.scroll_top, large.scroll_top);
        row("a page scrolled near the end", small.scroll_end, large.scroll_end);
        row("one paint of the view near the top", small.paint_top, large.paint_top);
        row("one paint of the view near the end", small.paint_end, large.paint_end);
        row("type-ahead to a row near the top", small.type_ahead, large.type_ahead);
        std::printf("%-44s %12.1f/s\n", "  the same paint's GDI calls made directly", direct);
        t->set_draw(false);
        double empty = per_second(100, [&](int) {
            InvalidateRect(system, nullptr, FALSE);
            UpdateWindow(system);
        });
        t->set_draw(true);
        std::printf("%-44s %12.1f/s\n", "  the window's paint, the table drawing off", empty);
    });
}
