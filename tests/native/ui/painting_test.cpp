// The painting of the window tree on real WM_PAINT messages taken by the
// pump: what is drawn from which covering window, in which order, with
// which clip, the offscreens rendered and presented, and a paint that
// comes while its window is being painted.
#include <cstring>
#include <string>

#include "core/eval.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "library/native_links.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/painting_fixture.h"
#include "ui/events/painting.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class Painting : public PaintingTest {};

constexpr uint32_t BLUE = rgb_pixel(0, 0, 255);
constexpr uint32_t RED = rgb_pixel(255, 0, 0);

RECT rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

}  // namespace

TEST_F(Painting, AnAreaAnOpaqueViewCoversIsDrawnFromIt) {
    open_shown_tree();
    shown("a", "s", ":position '(10 . 10) :size '(50 . 100) :opaque? t");
    shown("b", "a", ":position '(5 . 5) :size '(10 . 10)");
    pump_paints();
    events();
    struct Case {
        RECT area;
        const char* painted;
    } cases[] = {
        // Inside a: a, then b in front of it, each in its own coordinates.
        {rect(20, 20, 40, 40), "((paint a (10 10 30 30)) (paint b (5 5 25 25)))"},
        // Across a's edge: the system window first, then a and b.
        {rect(0, 0, 40, 40), "((paint s (0 0 40 40)) (paint a (-10 -10 30 30)) (paint b (-15 -15 25 25)))"},
        // Inside b alone: b covers nothing (it does not erase), so a.
        {rect(16, 16, 20, 20), "((paint a (6 6 10 10)) (paint b (1 1 5 5)))"},
    };
    for (const Case& c : cases) {
        repaint(sys, &c.area);
        EXPECT_EQ(events(), c.painted) << c.area.left;
    }
}

TEST_F(Painting, SiblingsArePaintedBackToFrontAndTransparentOnesNotAtAll) {
    open_shown_tree();
    shown("back", "s", ":position '(0 . 0) :size '(50 . 50)");
    shown("middle", "s", ":position '(0 . 0) :size '(50 . 50)", "(set! transparent? t)");
    shown("front", "s", ":position '(0 . 0) :size '(50 . 50)");
    pump_paints();
    events();
    repaint(sys);
    EXPECT_EQ(events(), "((paint s (0 0 200 100)) (paint back (0 0 200 100)) (paint front (0 0 200 100)))");
    // In edit mode the transparent view is drawn, and edit-paint follows
    // its paint.
    window_of(eval_text("(window-named 'middle test-kept-windows)"))->edit = 1;
    repaint(sys);
    EXPECT_EQ(events(),
              "((paint s (0 0 200 100)) (paint back (0 0 200 100)) (paint middle (0 0 200 100))"
              " (edit-paint middle) (paint front (0 0 200 100)))");
}

TEST_F(Painting, AFramedViewDrawsInsideItsFrameBandThenTheFrameOverIt) {
    open_shown_tree();
    eval_text("(set! frame-answer 3)");
    eval_text("(set! paint-action (lambda (_n) (if (eq? _n 'v) (send (self) color-rect -5 -5 60 60 '(0 0 65535)))))");
    WindowObject* v = shown("v", "s", ":position '(10 . 20) :size '(30 . 40) :frame? t :color-fore '(65535 0 0)");
    events();
    repaint(sys);
    EXPECT_EQ(events(), "((paint s (0 0 200 100)) (paint v (-20 -10 180 90)) (draw-frame v))");
    DibSurface screen(200, 100);
    capture(sys, screen);
    ReferenceImage expected(200, 100);
    expected.fill_rect(20, 10, 60, 40, RED);
    expected.fill_rect(23, 13, 57, 37, BLUE);
    // GDI joins a wide pen round: the outer corners stay out.
    for (POINT p : {POINT{20, 10}, POINT{59, 10}, POINT{20, 39}, POINT{59, 39}}) expected.set(p.x, p.y, WHITE);
    EXPECT_EQ(image_difference(screen, expected), "");
    EXPECT_EQ(v->pen.lopnWidth.x, 1);
    // In edit mode: no frame.
    v->edit = 1;
    repaint(sys);
    EXPECT_EQ(events(), "((paint s (0 0 200 100)) (paint v (-20 -10 180 90)) (edit-paint v))");
}

// The system window paints over the whole of its client area, its views'
// native windows included; what Windows draws there (a view's scroll bar,
// a native control) is drawn again after the paint, whether the window is
// drawn directly or copied from its offscreen.
TEST_F(Painting, AViewsScrollBarAndANativeControlShowAfterTheSystemWindowPaints) {
    open_shown_tree();
    WindowObject* v = shown("v", "s", ":position '(10 . 10) :size '(60 . 80) :erase? t :color '(0 0 65535)");
    ShowScrollBar(v->hwnd, SB_VERT, TRUE);
    HWND control = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 150, 10, 16, 80, sys->hwnd,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
    pump_paints();
    // As Windows alone draws them.
    RedrawWindow(v->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_NOCHILDREN);
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    DibSurface shown_before(200, 100);
    capture(sys, shown_before);
    // Pixels of neither erase colour, that of s (white) or of v (blue),
    // over the view's scroll bar and over the control: Windows drew there.
    auto drawn_by_windows = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) n += shown_before.pixel(x, y) != WHITE && shown_before.pixel(x, y) != BLUE;
        }
        return n;
    };
    EXPECT_GT(drawn_by_windows(74, 10, 90, 70), 20);
    EXPECT_GT(drawn_by_windows(150, 10, 166, 90), 20);
    EXPECT_EQ(shown_before.pixel(30, 30), BLUE);
    for (const char* offscreen : {"nil", "1"}) {
        send_to("s", std::string("set-offscreen? ") + offscreen);
        send_to("s", "inval-rect 0 0 200 100");
        pump_paints();
        DibSurface after(200, 100);
        capture(sys, after);
        EXPECT_EQ(image_difference(after, shown_before), "") << offscreen;
    }
    DestroyWindow(control);
}

TEST_F(Painting, ATopOwnerWithAnEffectIsHandedItsImageOnceAfterEachRender) {
    open_shown_tree();
    eval_text("(set! paint-action (lambda (_n) (if (eq? _n 't) (send (self) color-rect 0 0 20 20 '(0 0 65535)))))");
    WindowObject* t = shown("t", "blotter", ":position '(120 . 10) :size '(40 . 60) :effect 'wipe");
    eval_text("(send (window-named 't test-kept-windows) set-offscreen? 1)");
    events();
    pump_paints();
    EXPECT_EQ(events(), "((paint t (0 0 60 40)) (after-paint t (0 0 60 40)) (copy-offscreen t (0 0 60 40)))");
    // Later paints copy the offscreen as it is.
    repaint(t);
    EXPECT_EQ(events(), "()");
    DibSurface screen(60, 40);
    capture(t, screen);
    ReferenceImage expected(60, 40);
    expected.fill_rect(0, 0, 20, 20, BLUE);
    EXPECT_EQ(image_difference(screen, expected), "");
    // Rendered again, but a plain copy is pending.
    eval_text("(send (window-named 't test-kept-windows) inval-rect 0 0 5 5)");
    t->full_copy_pending = 1;
    pump_paints();
    EXPECT_EQ(events(), "((paint t (0 0 5 5)) (after-paint t (0 0 5 5)))");
    EXPECT_EQ(t->full_copy_pending, 0);
    EXPECT_EQ(t->freshly_rendered, 0);
}

TEST_F(Painting, APaintAskedWhileTheWindowPaintsWaitsForTheEnd) {
    open_shown_tree();
    WindowObject* other = shown("other", "blotter", ":position '(120 . 10) :size '(40 . 60)");
    pump_paints();
    events();
    // s, while it paints, is invalidated and pumps: other is painted then,
    // s only once its own paint has ended; its rect stays its own.
    eval_text(
        "(set! paint-action (lambda (_n) (when (eq? _n 's) (set! paint-action nil) (send (self) inval-rect 0 0 5 5)"
        " (send (window-named 'other test-kept-windows) inval-rect 0 0 7 7) (process-events 64)"
        " (note 'still (get-update-rect)))))");
    RECT area = rect(0, 0, 50, 50);
    repaint(sys, &area);
    EXPECT_EQ(events(), "((paint s (0 0 50 50)) (paint other (0 0 7 7)) (still (0 0 50 50)) (paint s (0 0 5 5)))");
    EXPECT_EQ(update_rect(other->hwnd).right, 0);
    EXPECT_EQ(update_rect(sys->hwnd).right, 0);
    // Outside painting, no rect.
    EXPECT_EQ(printed(eval_text("(send (window-named 's test-kept-windows) get-update-rect)")), "(0 0 0 0)");
}

TEST_F(Painting, AWindowDestroyedByItsOwnPaintLeavesThePaintGoingOn) {
    open_shown_tree();
    shown("v", "s", ":size '(20 . 20) :position '(0 . 0)");
    shown("w", "s", ":size '(20 . 20) :position '(0 . 30)");
    pump_paints();
    events();
    eval_text("(set! paint-action (lambda (_n) (if (eq? _n 'v) (send (self) destroy))))");
    repaint(sys);
    // Its native window hidden, the area it leaves is painted again.
    EXPECT_EQ(events(),
              "((paint s (0 0 200 100)) (paint v (0 0 200 100)) (destroy v) (paint w (-30 0 170 100))"
              " (paint s (0 0 20 20)))");
    EXPECT_EQ(sys->first_child->name, sym("w"));
    EXPECT_EQ(sys->first_child->next_sibling, nullptr);
    EXPECT_FALSE(object_opened(eval_text("(window-named 'v test-kept-windows)")));
    repaint(sys);
    EXPECT_EQ(events(), "((paint s (0 0 200 100)) (paint w (-30 0 170 100)))");
}

// The chain a paint turns off stays drawable until the paint ends, its
// child drawn into it too; later paints go straight to the screen.
TEST_F(Painting, AnOffscreenChainTurnedOffByItsOwnPaintLastsToTheEndOfThePaint) {
    open_shown_tree();
    WindowObject* t = shown("t", "blotter", ":position '(120 . 10) :size '(40 . 60)");
    shown("c", "t", ":position '(0 . 0) :size '(10 . 10)");
    eval_text("(send (window-named 't test-kept-windows) set-offscreen? 2)");
    pump_paints();
    events();
    eval_text("(set! paint-action (lambda (_n) (if (eq? _n 't) (send (self) set-offscreen? nil))))");
    eval_text("(send (window-named 't test-kept-windows) inval-rect 0 0 60 40)");
    pump_paints();
    EXPECT_EQ(t->own_offscreen, nullptr);
    EXPECT_NE(events().find("(paint t"), std::string::npos);
    eval_text("(set! paint-action nil)");
    repaint(t);
    EXPECT_NE(events().find("(paint t"), std::string::npos);
    EXPECT_TRUE(object_opened(eval_text("(window-named 't test-kept-windows)")));
}

// Each port the walk focuses finds in the DC what a port of its own would
// hold, however the walk hands the DC from view to view: a view's paint
// its own font (after a view of the same font or of another), frame-width
// and a window measured from a paint the port's own font (the system font
// outside a select); the port the walk began in holds its font and origin
// again after it.
TEST_F(Painting, EachPortOfTheWalkFindsItsOwnFontAndTheFirstHoldsItsOwnAfter) {
    open_shown_tree();
    eval_text("(rec (define (frame-width) (note 'frame-width (get-name) (send (self) get-line-height nil)) frame-answer))");
    eval_text("(define (s-height) (send (window-named 's test-kept-windows) get-line-height nil))");
    eval_text("(set! paint-action (lambda (_n) (note 'heights _n (send (self) get-line-height nil)"
              " (send (window-named 's test-kept-windows) with-drawing s-height nil))))");
    const char* big = " :font '(\"Arial\" 30 0)";
    shown("a", "s", std::string(":position '(0 . 0) :size '(20 . 20)") + big);
    shown("b", "s", std::string(":position '(0 . 30) :size '(20 . 20)") + big);
    WindowObject* c = shown("c", "s", ":position '(0 . 60) :size '(20 . 20)");
    shown("d", "s", std::string(":position '(0 . 90) :size '(20 . 20) :frame? t") + big);
    pump_paints();
    events();
    auto height_of = [](HGDIOBJ font) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, font);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        SelectObject(dc, previous);
        DeleteDC(dc);
        return std::to_string(metrics.tmHeight);
    };
    LOGFONTA arial{};
    arial.lfHeight = -30;
    arial.lfWeight = FW_NORMAL;
    arial.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(arial.lfFaceName, "Arial");
    HFONT made = CreateFontIndirectA(&arial);
    LOGFONTA plain = logfont_from_font_record(c->window_font);
    HFONT made_plain = CreateFontIndirectA(&plain);
    std::string big_h = height_of(made), plain_h = height_of(made_plain);
    std::string system_h = height_of(GetStockObject(SYSTEM_FONT));
    DeleteObject(made);
    DeleteObject(made_plain);
    ASSERT_NE(big_h, system_h);
    ASSERT_NE(big_h, plain_h);
    repaint(sys);
    std::string log = events();
    auto heights = [&](const char* n, const std::string& own) {
        return "(heights " + std::string(n) + " " + own + " " + system_h + ")";
    };
    for (const std::string& entry : {heights("a", big_h), heights("b", big_h), heights("c", plain_h),
                                     "(frame-width d " + system_h + ")", heights("d", big_h)}) {
        EXPECT_NE(log.find(entry), std::string::npos) << entry << " in " << log;
    }
    EXPECT_LT(log.find("(frame-width d"), log.find("(heights d"));

    WindowFocus focus(sys);
    PortFont font(sys, font_record_from_spec(eval_text("'(\"Arial\" 12 1)")));
    POINT before, after;
    GetWindowOrgEx(current_port.dc, &before);
    redraw_window_rect(sys, sys->bounds, false, nullptr);
    EXPECT_EQ(GetCurrentObject(current_port.dc, OBJ_FONT), sys->font);
    GetWindowOrgEx(current_port.dc, &after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_NE(events().find("(heights d"), std::string::npos);
}
