// Scrolling on real windows: the positions and their widths, the messages
// around a scroll, the children that move with it, the pixels moved or
// the view repainted (read back from the system window's DC), the damage
// that moves with the content, the units and the grow box.
#include <climits>
#include <string>

#include "core/eval.h"
#include "core/symbols.h"
#include "graphics/colours.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/recorder_fixture.h"
#include "ui/events/scrolling.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class Scrolling : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        eval_text("(define throw-at-start nil)");
        eval_text("(rec (define (start-scroll) (note 'start-scroll (get-name)) (if throw-at-start (throw 'out 1)))"
                  " (define (end-scroll) (note 'end-scroll (get-name)))"
                  " (define (adjust-scroll) (note 'adjust-scroll (get-name))))");
        open_tree();
    }
    // A shown view of s, bound to the global of its name.
    WindowObject* view(const char* name, const std::string& properties, const char* parent = "s") {
        WindowObject* w = open(name, parent, properties);
        show(w);
        set_symbol_global_value(sym(name), w->language_object);
        return w;
    }
    // Everything painted, then nothing pending.
    void settle() {
        pump();
        validate_all(frame);
        events();
    }
    // Fills a rect of the view directly on its system window's DC.
    static void fill(WindowObject* v, RECT r, COLORREF colour) {
        r = map_rect_between_windows(v, v->system_window, r);
        HDC dc = GetDC(v->system_window->hwnd);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(v->system_window->hwnd, dc);
    }
    static uint32_t at(WindowObject* v, int x, int y) { return screen_pixel(v->hwnd, x, y); }
    static bool pending_at(HWND hwnd, int x, int y) {
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(hwnd, r, FALSE);
        bool in = PtInRegion(r, x, y);
        DeleteObject(r);
        return in;
    }
};

constexpr uint32_t RED = 0xFF0000;

}  // namespace

TEST_F(Scrolling, ThePositionsWrapEachAtItsWidth) {
    WindowObject* p = view("p", ":size '(40 . 60)");
    settle();
    eval_text("(send p pixel-scroll 20000 8000000)");
    eval_text("(send p pixel-scroll 20000 8000000)");
    EXPECT_EQ(eval_text("(send p get-scroll-h)"), make_fixnum(-25536));
    EXPECT_EQ(printed(eval_text("(send p get-scroll-v)")), "16000000");
    p->scroll_v = INT32_MAX - 1;
    p->pixel_scroll(0, 3, false);
    EXPECT_EQ(printed(eval_text("(send p get-scroll-v)")), std::to_string(INT32_MIN + 1));
    EXPECT_EQ(scroll_h_after(32767, 1), -32768);
}

TEST_F(Scrolling, NothingHappensForNoDeltaAndAThrowLeavesThePositionChanged) {
    view("p", ":size '(40 . 60)");
    settle();
    eval_text("(send p pixel-scroll 0 0)");
    EXPECT_EQ(events(), "()");
    eval_text("(set! throw-at-start t)");
    EXPECT_EQ(eval_text("(catch 'out (send p pixel-scroll 7 -3))"), make_fixnum(1));
    EXPECT_EQ(eval_text("(send p get-scroll-h)"), make_fixnum(7));
    EXPECT_EQ(eval_text("(send p get-scroll-v)"), make_fixnum(-3));
    EXPECT_EQ(events(), "((start-scroll p))");
}

TEST_F(Scrolling, ChildrenThatScrollMoveByTheWholeDeltaTheOthersStay) {
    WindowObject* p = view("p", ":size '(40 . 60)");
    // Far out, where a move cut to 16 bits would go the other way.
    WindowObject* c = view("c", ":position '(20 . 10000) :size '(5 . 5) :scroll? t", "p");
    view("k", ":position '(5 . 5) :size '(5 . 5)", "p");
    settle();
    eval_text("(send p pixel-scroll 40000 0)");
    EXPECT_EQ(events(), "((start-scroll p) (position-update c 10000 20) (end-scroll p))");
    EXPECT_EQ(c->get_position().x, 10000 - 40000);
    EXPECT_EQ(c->get_position().y, 20);
    EXPECT_EQ(printed(eval_text("(send k get-position)")), "(5 . 5)");
    eval_text("(send p scroll -40000 -3 t)");
    EXPECT_EQ(printed(eval_text("(send c get-position)")), "(23 . 10000)");
    EXPECT_EQ(p->scroll_h, 0);
}

TEST_F(Scrolling, MovedPixelsAndTheStripFilledInTheWindowColour) {
    WindowObject* e = view("e", ":position '(10 . 10) :size '(40 . 60) :erase? t :color '(65535 0 0)");
    settle();
    fill(e, e->bounds, RGB(255, 255, 255));
    fill(e, RECT{20, 0, 23, 30}, RGB(0, 0, 0));
    scroll_window_bits(e, -5, 0, e->view_rect, true);
    // The column drawn at 20 is at 15 now; what the move uncovered shows
    // the view's colour at once, and waits to be painted.
    EXPECT_EQ(at(e, 15, 10), BLACK);
    EXPECT_EQ(at(e, 17, 10), BLACK);
    EXPECT_EQ(at(e, 18, 10), WHITE);
    EXPECT_EQ(at(e, 54, 10), WHITE);
    EXPECT_EQ(at(e, 55, 10), RED);
    EXPECT_EQ(at(e, 59, 39), RED);
    RECT strip = map_rect_between_windows(e, sys, RECT{55, 0, 60, 40});
    EXPECT_TRUE(pending_at(sys->hwnd, strip.left, strip.top));
    EXPECT_FALSE(pending_at(sys->hwnd, strip.left - 1, strip.top));
}

TEST_F(Scrolling, PixelsMoveOnlyWhereTheViewOwnsItsBackgroundAndSomeStays) {
    // What the paint that follows the scroll redraws of the scrolled view.
    eval_text("(define scrolled nil)");
    eval_text("(rec (define (paint) (if (eq? (get-name) scrolled) (note 'paint (get-update-rect nil)))))");
    struct Case {
        const char* properties;
        const char* scroll;
        const char* painted;
    };
    const Case cases[] = {
        // The strip the move uncovers.
        {":erase? t", "5 0 t", " (paint (25 0 30 20))"},
        {":opaque? t", "0 -4 t", " (paint (0 0 30 4))"},
        // The whole view: its background is not its own, nothing of it
        // stays, or the pixels are not to be copied.
        {"", "5 0 t", " (paint (0 0 30 20))"},
        {":erase? t", "30 0 t", " (paint (0 0 30 20))"},
        {":erase? t", "0 -20 t", " (paint (0 0 30 20))"},
        // Not copied: painted when the pump gets to it.
        {":erase? t", "5 0 nil", ""},
    };
    int x = 2;
    for (const Case& c : cases) {
        std::string name = "w" + std::to_string(x);
        view(name.c_str(), std::string(":position '(5 . ") + std::to_string(x) + ") :size '(20 . 30) " + c.properties);
        settle();
        eval_text(("(set! scrolled '" + name + ")").c_str());
        eval_text(("(send " + name + " scroll " + c.scroll + ")").c_str());
        EXPECT_EQ(events(), "((start-scroll " + name + ") (end-scroll " + name + ")" + c.painted + ")")
            << c.properties << " " << c.scroll;
        x += 32;
    }
    settle();
}

TEST_F(Scrolling, WithoutDrawingAScrollOnlyInvalidates) {
    WindowObject* p = view("p", ":position '(10 . 10) :size '(40 . 60) :erase? t");
    settle();
    p->drawing = 0;
    eval_text("(send p scroll 3 0 t)");
    RECT r = map_rect_between_windows(p, sys, p->view_rect);
    EXPECT_TRUE(pending_at(sys->hwnd, r.left, r.top));
    EXPECT_TRUE(pending_at(sys->hwnd, r.right - 1, r.bottom - 1));
    eval_text("(send p set-virtual-rect '(0 0 300 300))");
    EXPECT_EQ(events(), "((start-scroll p) (end-scroll p))");
    p->drawing = 1;
    eval_text("(send p set-virtual-rect '(0 0 400 300))");
    EXPECT_EQ(events(), "((adjust-scroll p))");
}

TEST_F(Scrolling, DamageWaitingToBePaintedMovesWithTheContent) {
    settle();
    RECT damage{100, 50, 110, 60};
    InvalidateRect(sys->hwnd, &damage, FALSE);
    scroll_window_bits(sys, -10, 0, sys->view_rect, true);
    EXPECT_TRUE(pending_at(sys->hwnd, 90, 50));
    EXPECT_TRUE(pending_at(sys->hwnd, 99, 59));
    // The uncovered strip is pending too.
    EXPECT_TRUE(pending_at(sys->hwnd, 190, 0));
    EXPECT_FALSE(pending_at(sys->hwnd, 50, 20));
}

TEST_F(Scrolling, TheUnitsOfAPlainWindow) {
    WindowObject* u = view("u", ":size '(100 . 101)");
    for (const auto& [form, expected] : {std::pair<const char*, int32_t>{"(send u line-width)", 20},
                                         {"(send u line-height)", 10},
                                         {"(send u page-width)", 70},
                                         {"(send u page-height)", 100}}) {
        EXPECT_EQ(eval_text(form), make_fixnum(expected)) << form;
    }
    // Nothing to copy plainly without an offscreen.
    EXPECT_EQ(eval_text("(send u use-copy-bits)"), no_value);
    EXPECT_EQ(u->full_copy_pending, 0);
}

TEST_F(Scrolling, TheGrowBoxIsAThreeRidgeGrip) {
    WindowObject* g = view("g", ":position '(0 . 0) :size '(16 . 16)");
    settle();
    eval_text("(send g with-drawing (lambda () (send g draw-grow-icon)))");
    auto colour = [](int index) {
        COLORREF c = GetSysColor(index);
        return rgb_pixel(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    // The ridge from (a, 14) to (14, a) holds the points with x + y = a + 14:
    // a = 4, 5, 8, 9, 12, 13 in shadow, a = 3, 7, 11 in light.
    EXPECT_EQ(at(g, 9, 9), colour(COLOR_BTNSHADOW));
    EXPECT_EQ(at(g, 9, 10), colour(COLOR_BTNSHADOW));
    EXPECT_EQ(at(g, 13, 13), colour(COLOR_BTNSHADOW));
    EXPECT_EQ(at(g, 8, 9), colour(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(g, 10, 11), colour(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(g, 1, 1), colour(COLOR_BTNFACE));
    EXPECT_EQ(at(g, 15, 15), colour(COLOR_BTNFACE));
    EXPECT_EQ(printed(eval_text("(send g get-fore-color)")), "(0 0 0)");
}

TEST(ScrollDc, TheBitsMoveInsideTheRect) {
    DibSurface surface(20, 10);
    RECT column{10, 0, 12, 10};
    FillRect(surface.dc(), &column, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    scroll_dc(surface.dc(), -5, 0, RECT{0, 0, 20, 10});
    EXPECT_EQ(surface.pixel(5, 3), BLACK);
    EXPECT_EQ(surface.pixel(6, 3), BLACK);
    EXPECT_EQ(surface.pixel(7, 3), WHITE);
}
