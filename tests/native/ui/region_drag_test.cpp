// Region dragging on real windows: the system window s paints a picture in
// which every pixel tells its place, and the drags are read back from the
// screen against a model: the outline's exclusive-or band, the picture
// carried over the restored background on the scrolling and the
// full-copy paths, through a mask, into an offscreen chain; the limit,
// slop and axis rules; the values refused; language code that destroys
// the windows or throws while the drag sets up.
#include <string>
#include <vector>

#include "core/registration.h"
#include "core/send.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "graphics/offscreen_world.h"
#include "library/native_links.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/textured_window_fixture.h"
#include "ui/window/window_object.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr int W = TEXTURED_WIDTH, H = TEXTURED_HEIGHT;
constexpr uint32_t RED = rgb_pixel(255, 0, 0);
using Screen = TexturedScreen;

Value p_defer_throw(Value tag, Value value) {
    deferred_throw = {tag, value};
    return no_value;
}

class RegionDrag : public TexturedWindowTest {
protected:
    void SetUp() override {
        TexturedWindowTest::SetUp();
        register_subr2("defer-throw", p_defer_throw);
        eval_text("(define r nil)");
        eval_text("(define d nil)");
        eval_text("(define gone nil)");
    }
    // The region of a rect of s, given in the root's coordinates, as r.
    void make_region(RECT in_s) {
        POINT o{0, 0};
        MapWindowPoints(sys->hwnd, root->hwnd, &o, 1);
        RECT q = moved(in_s, o.x, o.y);
        eval_text("(set! r (newrgn))");
        eval_text(("(rect-rgn r '" + rect_text(q) + ")").c_str());
    }
    // (send s drag-setup r (v . h) nil ARGUMENTS) as d.
    void setup(int h, int v, const std::string& arguments) {
        eval_text(("(set! d (send s drag-setup r '(" + std::to_string(v) + " . " + std::to_string(h) + ") nil " +
                   arguments + "))")
                      .c_str());
    }
    void action(int h, int v) {
        eval_text(("(send s drag-action d '(" + std::to_string(v) + " . " + std::to_string(h) + "))").c_str());
    }
    std::string terminate(int h, int v) {
        return printed(
            eval_text(("(send s drag-terminate d '(" + std::to_string(v) + " . " + std::to_string(h) + "))").c_str()));
    }
};

const std::string COPY = std::to_string(SRCCOPY);
const RECT BOX{50, 30, 90, 60};

}  // namespace

TEST_F(RegionDrag, TheOutlineFollowsLeavesWithTheMouseAndComesBack) {
    make_region(BOX);
    setup(60, 40, "nil nil nil 0 0");
    Screen expected;
    expected.outline(BOX);
    EXPECT_EQ(difference(expected), "");
    action(70, 45);
    expected.outline(BOX);
    expected.outline(moved(BOX, 10, 5));
    EXPECT_EQ(difference(expected), "");
    // The same point again draws nothing: what was painted over the
    // outline stays.
    paint_screen(RECT{60, 35, 70, 45}, RED);
    expected.fill(RECT{60, 35, 70, 45}, RED);
    action(70, 45);
    EXPECT_EQ(difference(expected), "");
    // Out of the slop rect (s's own rect) the outline is gone; back in, it
    // is at the mouse again.
    action(-5, 40);
    expected.outline(moved(BOX, 10, 5));
    EXPECT_EQ(difference(expected), "");
    action(80, 50);
    expected.outline(moved(BOX, 20, 10));
    EXPECT_EQ(difference(expected), "");
    EXPECT_EQ(terminate(85, 50), "(10 . 25)");
    expected.outline(moved(BOX, 20, 10));
    EXPECT_EQ(difference(expected), "");
    // The drag deleted the region; its value is refused like a disposed
    // one, and so is the drag's.
    expect_error(2, [] { eval_text("(emptyrgn r)"); });
    expect_error(2, eval_text("d"), [] { eval_text("(send s drag-action d '(0 . 0))"); });
    expect_error(2, eval_text("d"), [] { eval_text("(send s drag-terminate d '(0 . 0))"); });
}

TEST_F(RegionDrag, ThePointIsHeldInTheLimitAlongTheAxisAndOutsideTheSlopTheDragIsCancelled) {
    // The limit keeps the box in s (0 0 200 100): the mouse, 10 right of
    // and 10 below the box's corner, in (10 10 170 80).
    struct Case {
        const char* slop_is_limit;
        int axis;
        POINT moves, end;
        const char* answer;
    } cases[] = {
        {"t", 0, {300, 300}, {195, 95}, "(40 . 110)"},
        {"t", 1, {120, 10}, {195, 95}, "(0 . 110)"},
        {"t", 2, {120, 10}, {5, 95}, "(40 . 0)"},
        {"nil", 0, {300, 300}, {5, 95}, "(40 . -50)"},
        // Outside the slop rect: cancelled.
        {"nil", 0, {10, 10}, {-1, 50}, "()"},
        {"t", 0, {10, 10}, {200, 50}, "()"},
        // The axis holds the start's coordinate after a trip outside.
        {"t", 1, {-50, 50}, {100, 90}, "(0 . 40)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slop_is_limit) + " " + std::to_string(c.axis) + " to " + std::to_string(c.end.x));
        make_region(BOX);
        setup(60, 40, std::string("nil ") + c.slop_is_limit + " nil 0 " + std::to_string(c.axis));
        action(c.moves.x, c.moves.y);
        EXPECT_EQ(terminate(c.end.x, c.end.y), c.answer);
    }
}

TEST_F(RegionDrag, APictureMovesOverTheRestoredBackgroundOnEitherPath) {
    make_region(BOX);
    setup(60, 40, "t nil nil " + COPY + " 0");
    EXPECT_EQ(difference(Screen{}), "");
    // By the picture's width (scrolled), one more (copied whole), small
    // steps each way, and back to the start.
    RECT at = BOX;
    POINT mouse{60, 40};
    for (POINT step : {POINT{40, 0}, POINT{-41, 0}, POINT{7, -5}, POINT{-3, 12}, POINT{0, 30}, POINT{-30, -4}, POINT{27, -33}}) {
        mouse = POINT{mouse.x + step.x, mouse.y + step.y};
        at = moved(at, step.x, step.y);
        action(mouse.x, mouse.y);
        Screen expected;
        expected.picture(BOX, at);
        ASSERT_EQ(difference(expected), "") << mouse.x << "," << mouse.y;
    }
    EXPECT_EQ(terminate(mouse.x, mouse.y), "(0 . 0)");
    // Both the last place and the region's own are repainted.
    pump_paints();
    EXPECT_EQ(difference(Screen{}), "");
}

TEST_F(RegionDrag, ADraggedViewIsCarriedThroughItsMaskAndHiddenWhileTheBackgroundIsTaken) {
    // A view on the box, white with a red middle, in front of the texture.
    eval_text("(set! paint-action (lambda (_n) (if (eq? _n 's) (paint-texture)"
              " (if (eq? _n 'v) (send (self) color-rect 10 10 30 20 '(65535 0 0))))))");
    WindowObject* v = shown("v", "s", ":position '(30 . 50) :size '(30 . 40) :erase? t");
    pump_paints();
    make_region(BOX);
    setup(60, 40, "t nil (window-named 'v test-kept-windows) 36 0");
    EXPECT_TRUE(v->visible);
    action(90, 45);
    // The view's place shows the background as s alone paints it; the
    // picture, moved by (30, 5), its red only, the texture through its
    // white.
    DibSurface screen(W, H);
    capture(sys, screen);
    for (int y = 35; y < 65; ++y) {
        for (int x = 80; x < 120; ++x) {
            bool red = x >= 90 && x < 110 && y >= 45 && y < 55;
            ASSERT_EQ(screen.pixel(x, y), red ? RED : texture(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(screen.pixel(55, 35), texture(55, 35));
    EXPECT_EQ(terminate(90, 45), "(5 . 30)");
}

TEST_F(RegionDrag, AWindowDrawingIntoItsChainDragsThereAndShowsTheChange) {
    send_to("s", "set-offscreen? 1");
    pump_paints();
    EXPECT_EQ(difference(Screen{}), "");
    make_region(BOX);
    setup(60, 40, "t nil nil " + COPY + " 0");
    for (POINT mouse : {POINT{70, 40}, POINT{120, 70}}) {
        action(mouse.x, mouse.y);
        Screen expected;
        expected.picture(BOX, moved(BOX, mouse.x - 60, mouse.y - 40));
        ASSERT_EQ(difference(expected), "") << mouse.x;
    }
    // The offscreen holds the same; at the end, the background again.
    EXPECT_EQ(pixel_of(sys->drawing_offscreen->own_dc, 111, 61), texture(51, 31));
    EXPECT_EQ(terminate(120, 70), "(30 . 60)");
    EXPECT_EQ(pixel_of(sys->drawing_offscreen->own_dc, 111, 61), texture(111, 61));
}

TEST_F(RegionDrag, OnlyLiveRegionsAndDragsAreTaken) {
    make_region(BOX);
    for (const char* value : {"(new-ptr 8)", "r", "5", "(number->pointer 4)"}) {
        SCOPED_TRACE(value);
        expect_error(2, [value] { eval_text((std::string("(send s drag-action ") + value + " '(0 . 0))").c_str()); });
        expect_error(2, [value] { eval_text((std::string("(send s drag-terminate ") + value + " '(0 . 0))").c_str()); });
    }
    // A region no longer live, or one another drag holds, is refused, and
    // a held one cannot be disposed of.
    expect_error(2, eval_text("(set! gone (newrgn))"), [] {
        eval_text("(disposergn gone)");
        eval_text("(send s drag-setup gone '(0 . 0) nil nil nil nil 0 0)");
    });
    setup(60, 40, "nil nil nil 0 0");
    expect_error(2, eval_text("r"), [] { eval_text("(send s drag-setup r '(0 . 0) nil nil nil nil 0 0)"); });
    expect_error(2, eval_text("r"), [] { eval_text("(disposergn r)"); });
    EXPECT_EQ(terminate(60, 40), "(0 . 0)");
    EXPECT_EQ(difference(Screen{}), "");
}

TEST_F(RegionDrag, WindowsDestroyedWhileTheDragSetsUpAreLookedUpAgain) {
    // The dragged view destroyed by its own hiding: the drag goes on
    // without it.
    shown("v", "s", ":position '(30 . 50) :size '(30 . 40) :erase? t");
    pump_paints();
    eval_text("((window-named 'v test-kept-windows) (add-override 'hide-event (lambda () (send (self) destroy))))");
    make_region(BOX);
    setup(60, 40, "t nil (window-named 'v test-kept-windows) " + COPY + " 0");
    EXPECT_EQ(sys->first_child, nullptr);
    action(61, 40);
    EXPECT_EQ(terminate(61, 40), "(0 . 1)");
    // Its hiding destroys s, where the drag takes place: refused, the
    // region the image's again.
    shown("w", "s", ":position '(30 . 50) :size '(30 . 40) :erase? t");
    pump_paints();
    eval_text("((window-named 'w test-kept-windows) (add-override 'hide-event (lambda () (send s destroy))))");
    make_region(BOX);
    expect_error(2, eval_text("s"), [] {
        eval_text("(send s drag-setup r '(40 . 60) nil t nil (window-named 'w test-kept-windows) 0 0)");
    });
    eval_text("(disposergn r)");
    EXPECT_EQ(current_port.dc, nullptr);
}

TEST_F(RegionDrag, AThrowOutOfTheSetupLeavesNothingHeld) {
    WindowObject* v = shown("v", "s", ":position '(30 . 50) :size '(30 . 40) :erase? t");
    pump_paints();
    struct Case {
        const char* where;
        const char* override;
    } cases[] = {
        {"show", "(add-override 'show-event (lambda () (throw 'out 'show)))"},
        {"hide", "(add-override 'hide-event (lambda () (throw 'out 'hide)))"},
        // What ShowWindow's messages deferred comes out of the second pump.
        {"deferred", "(add-override 'show-event (lambda () (defer-throw 'out 'deferred)))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        eval_text("((window-named 'v test-kept-windows) (remove-override 'show-event) (remove-override 'hide-event))");
        eval_text((std::string("((window-named 'v test-kept-windows) ") + c.override + ")").c_str());
        make_region(BOX);
        EXPECT_EQ(printed(eval_text("(catch 'out (send s drag-setup r '(40 . 60) nil t nil (window-named 'v "
                                    "test-kept-windows) 36 0))")),
                  c.where);
        EXPECT_EQ(current_port.dc, nullptr);
        EXPECT_TRUE(v->visible);
        EXPECT_EQ(deferred_throw.tag, nil);
        // The region is the image's, as it was.
        POINT o{0, 0};
        MapWindowPoints(sys->hwnd, root->hwnd, &o, 1);
        EXPECT_EQ(printed(eval_text("(get-rgn-rect r nil)")), rect_text(moved(BOX, o.x, o.y)));
        eval_text("(disposergn r)");
    }
}
