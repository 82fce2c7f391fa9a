// The caption on real windows: its title drawn from its margins with the
// alignment its object answers, read back from the screen against the same
// text drawn here by GDI; a fast update drawn at once; a click handed on.
#include <string>

#include "core/eval.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/controls_fixture.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr int W = 200, H = 100;
const POINT AT{20, 10};
const RECT AREA{20, 10, 170, 40};  // the caption's window rect in the system window

class Caption : public ControlsTest {
protected:
    // A 150 x 30 caption at (20, 10).
    WindowObject* caption(const std::string& more) {
        return control("caption", "c", "s", ":position '(10 . 20) :size '(30 . 150)" + more);
    }
    // The empty screen with the text drawn where a caption whose box is
    // (left, top) to its bottom-right corner puts it with alignment 0.
    void expect_text(const WindowObject* c, const char* text, int left, int top) {
        DibSurface screen(W, H), expected(W, H);
        capture(sys, screen);
        BitBlt(expected.dc(), 0, 0, W, H, empty.dc(), 0, 0, SRCCOPY);
        LineMetrics m = line_metrics(c->window_font, text);
        RECT box{AT.x + left, AT.y + top, AREA.right, AREA.bottom};
        draw_text_line(expected, c->window_font, text, box.left, box.top + m.ascent, box, RGB(0, 0, 0));
        EXPECT_EQ(image_difference(screen, expected), "") << text;
    }

};

}  // namespace

TEST_F(Caption, ATitleDrawsFromTheMarginsInTheAnsweredAlignment) {
    WindowObject* c = caption(" :title nil");
    repaint(sys);
    DibSurface screen(W, H);
    capture(sys, screen);
    EXPECT_EQ(image_difference(screen, empty), "") << "a nil title";
    c->destroy();

    c = caption(" :title \"Hello\"");
    eval_text("(rec-caption (define (get-alignment) (note 'get-alignment (get-name)) alignment))");
    set_in("c", "(set! margin 10) (set! margin-top 4)");
    repaint(sys);
    expect_text(c, "Hello", 10, 4);
    EXPECT_EQ(logged("get-alignment"), "((get-alignment c))");
    // A margin that is no integer is 0; a long margin is taken by its low
    // 16 bits.
    set_in("c", "(set! margin 'wide) (set! margin-top 65539)");
    repaint(sys);
    expect_text(c, "Hello", 0, 3);
    // Centred, on the line of the middle.
    eval_text("(set! alignment 5)");
    set_in("c", "(set! margin 0) (set! margin-top 0)");
    repaint(sys);
    DibSurface centred(W, H), expected(W, H);
    capture(sys, centred);
    BitBlt(expected.dc(), 0, 0, W, H, empty.dc(), 0, 0, SRCCOPY);
    LineMetrics m = line_metrics(c->window_font, "Hello");
    draw_text_line(expected, c->window_font, "Hello", AT.x + (150 - m.width) / 2, AT.y + (30 - m.height) / 2 + m.ascent,
                   AREA, RGB(0, 0, 0));
    EXPECT_EQ(image_difference(centred, expected), "");
}

TEST_F(Caption, OnASingleLineOnlyTheTextBeforeTheReturnShows) {
    WindowObject* c = caption(" :title \"First\rSecond\"");
    set_in("c", "(set! single-line? t)");
    repaint(sys);
    expect_text(c, "First", 0, 0);
}

TEST_F(Caption, AFastUpdateIsDrawnAtOnceWhenItShows) {
    WindowObject* c = caption(" :title \"Before\" :fast-update? t :erase? t");
    repaint(sys);
    validate_all(sys->hwnd);
    events();
    send_to("c", "set-title \"After\"");
    EXPECT_EQ(events(), "((title-update c \"Before\"))");
    expect_text(c, "After", 0, 0);
    RECT r = update_rect(sys->hwnd);
    EXPECT_TRUE(IsRectEmpty(&r));
    // Hidden, only stored.
    send_to("c", "hide");
    pump();
    repaint(sys);
    validate_all(sys->hwnd);
    send_to("c", "set-title \"Hidden\"");
    EXPECT_EQ(printed(send_to("c", "get-title")), "\"Hidden\"");
    r = update_rect(sys->hwnd);
    EXPECT_TRUE(IsRectEmpty(&r));
    DibSurface screen(W, H);
    capture(sys, screen);
    EXPECT_EQ(image_difference(screen, empty), "");
    // Without fast-update? the caption waits for the next paint.
    WindowObject* slow = control("caption", "d", "s", ":position '(50 . 20) :size '(30 . 150) :title \"Slow\"");
    repaint(sys);
    validate_all(sys->hwnd);
    send_to("d", "set-title \"Later\"");
    r = update_rect(sys->hwnd);
    RECT area{AT.x, 50, AT.x + 150, 80};
    EXPECT_TRUE(EqualRect(&r, &area));
    EXPECT_EQ(printed(send_to("d", "get-title")), "\"Later\"");
    (void)slow;
}

TEST_F(Caption, AClickIsTheImages) {
    caption(" :title \"Click\"");
    WindowObject* before = focus_window;
    pump();
    events();
    press(window_of(named("c")), 5, 6);
    release(window_of(named("c")), 5, 6);
    EXPECT_EQ(logged("default-mouse-down"), "((default-mouse-down c 5 6))");
    EXPECT_EQ(focus_window, before);
}
