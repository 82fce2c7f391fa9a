// Drawing through the language on windows: with-drawing and
// with-system-drawing, their clip, their errors and every way out of them;
// with-pattern; the drawing and colour methods.
#include "core/eval.h"
#include "core/registration.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "graphics/offscreen_world.h"
#include "graphics/patterns.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/forms.h"
#include "tests/support/ui/window_tree_fixture.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr uint32_t RED = 0xFF0000;

class WindowDrawing : public WindowTreeTest {
protected:
    void SetUp() override {
        WindowTreeTest::SetUp();
        make_tree();
        sibling = make_view(system, 100, 20, 50, 50);  // in front of view, overlapping it
        set_symbol_global_value(sym("v"), view->language_object);
        set_symbol_global_value(sym("s"), sibling->language_object);
    }
    uint32_t at(int x, int y) { return screen_pixel(system->hwnd, x, y); }

    WindowObject* sibling = nullptr;
};

}  // namespace

TEST_F(WindowDrawing, WithDrawingFocusesTheViewAndPutsThePortBack) {
    Value answer = eval_text("(send v with-drawing (lambda () (send v paint-rect 0 0 4 4) 'drawn))");
    EXPECT_EQ(answer, sym("drawn"));
    EXPECT_EQ(current_port.dc, nullptr);
    EXPECT_EQ(current_port.port_object, nullptr);
    EXPECT_EQ(at(40, 20), BLACK);
    EXPECT_EQ(at(43, 23), BLACK);
    EXPECT_EQ(at(44, 24), WHITE);
}

TEST_F(WindowDrawing, EveryWayOutOfWithDrawingPutsThePortBack) {
    PortRecord saved;
    focus_port(system, saved, nullptr);
    PortRecord outer = current_port;
    EXPECT_EQ(eval_text("(catch 'out (send v with-drawing (lambda () (send v paint-rect 0 0 4 4) (throw 'out 7))))"),
              make_fixnum(7));
    EXPECT_EQ(current_port.port_object, outer.port_object);
    EXPECT_EQ(current_port.origin_h, outer.origin_h);
    EXPECT_EQ(current_port.owns_dc, 1);
    ASSERT_NE(current_port.dc, nullptr);
    EXPECT_EQ(WindowFromDC(current_port.dc), system->hwnd);
    // An error is reported (the reporter gives the port's DC back, as the
    // program has it do) and unwinds through both focuses.
    {
        seam::SeamGuard<void (*)()> reporter(seam::release_current_port, release_current_port);
        expect_error(2, make_fixnum(5), [] { eval_text("(send v with-drawing (lambda () (car 5)))"); });
    }
    EXPECT_EQ(current_port.port_object, outer.port_object);
    restore_port(system, saved);
    EXPECT_EQ(current_port.dc, nullptr);
    EXPECT_EQ(eval_text("(catch 'out (send v with-system-drawing (lambda () (throw 'out 8))))"), make_fixnum(8));
    EXPECT_EQ(current_port.dc, nullptr);
    EXPECT_EQ(current_port.port_object, nullptr);
}

TEST_F(WindowDrawing, UnopenedAndInvisibleWindowsRefuse) {
    Value unopened = eval_text("(set! u (make-instance obj-window))");
    expect_error(2, unopened, [] { eval_text("(send u with-drawing (lambda () 1))"); });
    expect_error(2, unopened, [] { eval_text("(send u paint-rect 0 0 1 1)"); });
    view->visible = 0;
    expect_error(2, view->language_object, [] { eval_text("(send v with-drawing (lambda () 1))"); });
    // A view that is itself visible in a hidden system window.
    view->visible = 1;
    system->visible = 0;
    expect_error(2, view->language_object, [] { eval_text("(send v with-system-drawing (lambda () 1))"); });
    EXPECT_EQ(current_port.dc, nullptr);
}

TEST_F(WindowDrawing, TheDrawingOffscreenTakesTheDrawingEvenOfAnInvisibleView) {
    DibSurface surface(60, 60);
    OffscreenWorld offscreen;
    offscreen.own_dc = surface.dc();
    view->drawing_offscreen = &offscreen;
    view->visible = 0;
    eval_text("(send v with-drawing (lambda () (send v paint-rect 0 0 4 4)) t)");
    EXPECT_EQ(surface.pixel(3, 3), BLACK);
    EXPECT_EQ(at(40, 20), WHITE);
    // The offscreen of the system window: the view draws at its place there.
    surface.fill(WHITE);
    offscreen.owner = system;
    eval_text("(send v with-drawing (lambda () (send v paint-rect 0 0 4 4)) t)");
    EXPECT_EQ(surface.pixel(3, 3), WHITE);
    EXPECT_EQ(surface.pixel(43, 23), BLACK);
    view->drawing_offscreen = nullptr;
    // Without a drawing offscreen the flag draws on the screen.
    view->visible = 1;
    eval_text("(send v with-drawing (lambda () (send v paint-rect 0 0 4 4)) t)");
    EXPECT_EQ(at(41, 21), BLACK);
}

TEST_F(WindowDrawing, ClipsLastUntilTheEndOfWithDrawing) {
    eval_text("(send v with-drawing (lambda () (send v paint-rect 0 0 6 6) (send v clip-rect '(0 0 2 2))"
              " (send v set-fore-color '(65535 0 0)) (send v paint-rect 0 0 6 6)))");
    EXPECT_EQ(at(41, 21), RED);
    EXPECT_EQ(at(44, 24), BLACK);  // drawn before the clip
    eval_text("(send v with-drawing (lambda () (send v set-fore-color '(65535 0 0)) (send v paint-rect 0 0 6 6)))");
    EXPECT_EQ(at(44, 24), RED);
}

TEST_F(WindowDrawing, TheViewIsClippedOffItsCoveringChildren) {
    WindowObject* child = make_view(view, 0, 0, 10, 10);
    child->opaque = 1;
    eval_text("(send v with-drawing (lambda () (send v paint-rect 0 0 20 20)))");
    EXPECT_EQ(at(45, 25), WHITE);  // under the opaque child
    EXPECT_EQ(at(55, 35), BLACK);
    child->opaque = 0;
    eval_text("(send v with-drawing (lambda () (send v set-fore-color '(65535 0 0)) (send v paint-rect 0 0 20 20)))");
    EXPECT_EQ(at(45, 25), RED);
}

TEST_F(WindowDrawing, SystemDrawingReachesOverSiblingsWithinTheSystemWindow) {
    // The view draws at (-40, -20) .. in its coordinates: the whole system window.
    eval_text("(send v with-system-drawing (lambda () (send v paint-rect -40 -20 300 300)))");
    EXPECT_EQ(at(0, 0), BLACK);
    EXPECT_EQ(at(120, 30), BLACK);  // over the sibling
    EXPECT_EQ(at(199, 149), BLACK);
    EXPECT_EQ(current_port.dc, nullptr);
}

TEST_F(WindowDrawing, WithPatternPaintsTheCheckerboardAndPutsThePatternBack) {
    eval_text("(send v with-drawing (lambda () (send v set-back-color '(0 0 65535))"
              " (send v with-pattern 0 4 (lambda () (send v paint-rect 0 0 8 8)))))");
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The brush's origin is the device's: its parity is the system window's.
            uint32_t want = ((40 + x) + (20 + y)) % 2 == 0 ? BLACK : 0x0000FFu;
            ASSERT_EQ(at(40 + x, 20 + y), want) << x << "," << y;
        }
    }
    EXPECT_EQ(view->pattern, nullptr);
    EXPECT_EQ(eval_text("(catch 'x (send v with-pattern 0 20 (lambda () (throw 'x 3))))"), make_fixnum(3));
    EXPECT_EQ(view->pattern, nullptr);
    // An index the list does not have gives the black pattern.
    eval_text("(send v with-drawing (lambda () (send v with-pattern 0 2 (lambda () (send v paint-rect 0 0 4 4)))))");
    EXPECT_EQ(at(41, 20), BLACK);
    EXPECT_EQ(at(40, 20), BLACK);
}

TEST_F(WindowDrawing, ColourAndShapeMethods) {
    eval_text("(send v with-drawing (lambda ()"
              " (send v set-fore-color '(65535 0 0))"
              " (send v paint-rect '(0 0 4 4))"
              " (send v move-to 0 10) (send v line-to '(10 . 20))"
              " (send v color-rect '(30 0 34 4) '(0 65535 0))"
              " (send v color-rect 40 0 44 4 '(0 0 65535))"
              " (send v set-back-color '(0 65535 65535)) (send v erase-rect '(50 0 54 4))"
              " (send v pen-size 3) (send v move-to 60 0) (send v line 10 0)"
              " (send v pen-size 1) (send v move-to 2 90) (send v draw-string 12)))");
    EXPECT_EQ(at(40 + 3, 20 + 3), RED);
    EXPECT_EQ(at(40 + 0, 20 + 10), RED);   // both ends of the line
    EXPECT_EQ(at(40 + 20, 20 + 10), RED);
    EXPECT_EQ(at(40 + 10, 20 + 10), RED);
    EXPECT_EQ(at(40 + 32, 20 + 2), 0x00FF00u);
    EXPECT_EQ(at(40 + 42, 20 + 2), 0x0000FFu);
    EXPECT_EQ(at(40 + 52, 20 + 2), 0x00FFFFu);
    EXPECT_EQ(at(40 + 65, 20 + 0), RED);   // the wide line hangs below the point
    EXPECT_EQ(at(40 + 65, 20 + 2), RED);
    EXPECT_EQ(at(40 + 65, 20 + 3), WHITE);
    bool inked = false;  // the number's text, above the baseline
    for (int y = 75; y < 90; ++y) {
        for (int x = 2; x < 20; ++x) inked |= at(40 + x, 20 + y) == RED;
    }
    EXPECT_TRUE(inked);
    // The view keeps the colours it was given; the port's DC is gone.
    EXPECT_EQ(eval_text("(equal? (send v get-fore-color) '(65535 0 0))"), t_object);
    EXPECT_EQ(current_port.dc, nullptr);
}

// A view 100 x 100 seen from above: C at (50, 50) in its middle, the eye
// 100 away, so that a point at height 50 lies twice as far out.
TEST_F(WindowDrawing, TheThreeDimensionalMovesAndLinesGoToTheProjectedPoints) {
    eval_text("(set! b (new-ptr 128))");
    eval_text("(set-3d-transformation b '(0 0 1) '(0 0 0) 100 50 50 1 1)");
    eval_text("(send v with-drawing (lambda ()"
              " (send v move-to 10 60) (3d-line-to b -20 10 0)"  // to (30, 60)
              " (3d-move-to 50 10 -10 b) (send v line-to 90 30)"  // from (-10, 10, 50): (30, 70)
              " (3d-move-to 0 -10 5 b) (3d-line-to b 5 -10 0)))");  // from (55, 40) to itself
    // The line to the projected point, its end included.
    for (int x : {10, 20, 30}) EXPECT_EQ(at(40 + x, 20 + 60), BLACK) << x;
    EXPECT_EQ(at(40 + 31, 20 + 60), WHITE);
    // The move draws nothing; the line starts where it went.
    for (int y : {61, 65, 69}) EXPECT_EQ(at(40 + 30, 20 + y), WHITE) << y;
    EXPECT_EQ(at(40 + 30, 20 + 70), BLACK);
    EXPECT_EQ(at(40 + 90, 20 + 30), BLACK);
    EXPECT_EQ(at(40 + 55, 20 + 40), BLACK);
    EXPECT_EQ(at(40 + 56, 20 + 40), WHITE);
}
