// Click zones and the hit test, through point-in-click-zone? and
// find-window, and a throw out of the hit test inside a window procedure.
#include <string>

#include "core/eval.h"
#include "tests/support/forms.h"
#include "tests/support/ui/recorder_fixture.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class HitTesting : public RecorderTest {
protected:
    // A visible view of 100 x 100 at (0, 0) in s, called v.
    WindowObject* zoned(const char* zone, bool closed) {
        WindowObject* v = open("v", "s", ":size '(100 . 100) :position '(0 . 0)",
                               closed ? "" : "(set! closed-zone? nil)");
        show(v);
        v->click_zone = eval_text(zone);
        set_symbol_global_value(sym("v"), v->language_object);
        return v;
    }
    static bool takes(int x, int y) {
        std::string form = "(send v point-in-click-zone? " + std::to_string(x) + " " + std::to_string(y) + ")";
        return eval_text(form.c_str()) != nil;
    }
    // The name of the window find-window finds from s, or nil.
    static std::string found(int x, int y) {
        std::string form = "(let ((_w (send s find-window " + std::to_string(x) + " " + std::to_string(y) +
                           "))) (if _w (send _w get-name) nil))";
        Value name = eval_text(form.c_str());
        return name == nil ? "nil" : symbol_name(name);
    }
};

}  // namespace

TEST_F(HitTesting, ClickZones) {
    open_tree();
    struct Case {
        const char* zone;
        bool closed;
        int x, y;
        bool takes;
    } cases[] = {
        {"nil", true, 99, 99, true},
        {"nil", true, 100, 50, false},
        {"'(0 0 40 20)", true, 20, 10, true},        // inside the oval
        {"'(0 0 40 20)", true, 1, 1, false},         // a corner of its rect
        {"'(0 0 40 20)", false, 0, 10, true},        // on the outline
        {"'(0 0 40 20)", false, 4, 10, true},        // within the tolerance
        {"'(0 0 40 20)", false, 20, 10, false},      // the middle of an open oval
        {"'((0 . 0) . (0 . 100))", true, 50, 4, true},  // 4 pixels from the segment
        {"'((0 . 0) . (0 . 100))", true, 50, 7, false},
        {"'((0 . 0) (0 . 10) (10 . 10) (10 . 0))", true, 5, 5, true},
        {"'((0 . 0) (0 . 10) (10 . 10) (10 . 0))", true, 0, 5, false},  // the left edge is out
        {"'((0 . 0) (0 . 10) (10 . 10) (10 . 0))", true, 10, 5, true},  // the right edge is in
        {"'((0 . 0) (0 . 60) (60 . 60))", false, 30, 30, false},        // inside, but no outline near
        {"'((0 . 0) (0 . 60) (60 . 60))", false, 30, 3, true},
        {"'((0 . 0) (0 . 60) (60 . 60))", false, 60, 62, true},
        {"'((0 . 0) (0 . 60) (60 . 60))", false, 28, 30, false},  // the closing edge does not count
    };
    for (const Case& c : cases) {
        zoned(c.zone, c.closed);
        EXPECT_EQ(takes(c.x, c.y), c.takes) << c.zone << " " << c.x << "," << c.y;
    }
}

TEST_F(HitTesting, TheToleranceComesFromThickness) {
    open_tree();
    zoned("'((0 . 0) . (0 . 100))", true);
    EXPECT_TRUE(takes(50, 5));
    eval_text("(define thickness 1)");
    EXPECT_TRUE(takes(50, 2));
    EXPECT_FALSE(takes(50, 3));
    eval_text("(set! thickness 'wide)");
    EXPECT_TRUE(takes(50, 5));
    // The blotter takes every point.
    set_symbol_global_value(sym("b"), blotter->language_object);
    EXPECT_NE(eval_text("(send b point-in-click-zone? -500 -500)"), nil);
}

TEST_F(HitTesting, TheDeepestWindowThatTakesThePoint) {
    open_tree();
    set_symbol_global_value(sym("s"), sys->language_object);
    WindowObject* back = open("back", "s", ":size '(50 . 50) :position '(0 . 0)");
    WindowObject* front = open("front", "s", ":size '(50 . 50) :position '(0 . 0)");
    WindowObject* inner = open("inner", "front", ":size '(10 . 10) :position '(5 . 5)");
    for (WindowObject* w : {back, front, inner}) show(w);
    EXPECT_EQ(found(7, 7), "inner");
    EXPECT_EQ(found(20, 20), "front");
    EXPECT_EQ(found(70, 70), "s");
    EXPECT_EQ(found(-5, 5), "nil");
    // A view that does not handle the mouse lets the point through to the
    // siblings behind it and to its parent.
    set_symbol_global_value(sym("f"), front->language_object);
    eval_text("(f (set! handles-mouse? nil))");
    EXPECT_EQ(found(20, 20), "back");
    EXPECT_EQ(found(7, 7), "inner");
    // get-handles-mouse?, when bound, is asked.
    eval_text("(f (set! handles-mouse? t))");
    eval_text("(rec (define get-handles-mouse? nil) (define (mouse-now?) (eq? (get-name) 'back)))");
    eval_text("(f (add-override 'get-handles-mouse? 'mouse-now?))");
    EXPECT_EQ(found(20, 20), "back");
    eval_text("(f (remove-override 'get-handles-mouse?))");
    // A child that rejects the point in its click zone hides nothing.
    front->click_zone = eval_text("'(0 0 50 50)");
    EXPECT_EQ(found(1, 1), "back");
    front->click_zone = nil;
    // In edit mode a view that does not handle the mouse is found when it
    // is selectable by the editor.
    eval_text("(f (set! handles-mouse? nil))");
    front->edit = 1;
    EXPECT_EQ(found(20, 20), "back");
    eval_text("(f (set! editor-selectable? t))");
    EXPECT_EQ(found(20, 20), "front");
    // A hidden view is not tried.
    front->visible = 0;
    EXPECT_EQ(found(7, 7), "back");
}

TEST_F(HitTesting, APressOnASystemWindowsFrameHitsNothing) {
    open_tree();
    POINT in_blotter{0, 0};
    MapWindowPoints(sys->hwnd, blotter->hwnd, &in_blotter, 1);
    set_symbol_global_value(sym("b"), blotter->language_object);
    auto name_at = [](int x, int y) {
        std::string form = "(let ((_w (send b find-window " + std::to_string(x) + " " + std::to_string(y) +
                           "))) (if _w (send _w get-name) nil))";
        Value name = eval_text(form.c_str());
        return name == nil ? std::string("nil") : std::string(symbol_name(name));
    };
    EXPECT_EQ(name_at(in_blotter.x + 3, in_blotter.y + 3), "s");
    EXPECT_EQ(name_at(in_blotter.x + 3, in_blotter.y - 3), "nil");  // the title bar
    EXPECT_EQ(name_at(in_blotter.x + 300, in_blotter.y + 300), "blotter");
}

TEST_F(HitTesting, AThrowOutOfTheHitTestInAWindowProcedureIsDeferred) {
    open_tree();
    sys->active = 1;
    mouse.window_under = sys;
    eval_text("(rec (define (point-in-click-zone? _x _y) (throw 'boom 'out)))");
    // Deactivating the window under the mouse tracks the mouse anew.
    PostMessageA(sys->hwnd, WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(eval_text("(catch 'boom (process-events nil) 'no-throw)"), sym("out"));
    EXPECT_EQ(sys->active, 0);
    mouse.window_under = nullptr;
}
