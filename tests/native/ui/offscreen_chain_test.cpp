// The offscreen chain of a window: which offscreen each window of the tree
// draws into as chains and levels change, a chain turned off, a second
// one refused, a resize keeping the length, and what is invalidated.
#include <string>

#include "core/eval.h"
#include "graphics/offscreen_world.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/painting_fixture.h"
#include "ui/window/offscreen_chain.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class OffscreenChain : public PaintingTest {
protected:
    // The offscreens of the system window's chain, first to last.
    OffscreenWorld* level(int n) const {
        OffscreenWorld* o = sys->own_offscreen;
        while (o && --n > 0) o = o->nested;
        return o;
    }
    static POINT bitmap_size(const OffscreenWorld* o) {
        BITMAP b{};
        GetObject(o->bitmap, sizeof b, &b);
        return POINT{b.bmWidth, b.bmHeight};
    }
};

}  // namespace

TEST_F(OffscreenChain, LevelsAddUpDownTheTreeAndStopAtTheLast) {
    open_shown_tree();
    WindowObject* v = shown("v", "s", ":position '(10 . 10) :size '(50 . 50)");
    WindowObject* u = shown("u", "v", ":position '(5 . 5) :size '(10 . 10)");
    WindowObject* aside = shown("aside", "s", ":position '(70 . 10) :size '(20 . 20)");
    send_to("s", "set-offscreen? 3");
    ASSERT_EQ(window_offscreen_level(sys), 3);
    struct Case {
        int s, v, aside;                 // the levels set
        int at_s, at_v, at_u, at_far;  // the offscreen each then draws into
    } cases[] = {
        {1, 1, 1, 1, 1, 1, 1},
        {2, 1, 1, 2, 2, 2, 2},
        {2, 2, 5, 2, 3, 3, 3},
        {1, 2, 2, 1, 2, 2, 2},
    };
    for (const Case& c : cases) {
        send_to("s", "set-offscreen-level " + std::to_string(c.s));
        send_to("v", "set-offscreen-level " + std::to_string(c.v));
        send_to("aside", "set-offscreen-level " + std::to_string(c.aside));
        EXPECT_EQ(sys->drawing_offscreen, level(c.at_s)) << c.s << c.v << c.aside;
        EXPECT_EQ(v->drawing_offscreen, level(c.at_v)) << c.s << c.v << c.aside;
        EXPECT_EQ(u->drawing_offscreen, level(c.at_u)) << c.s << c.v << c.aside;
        EXPECT_EQ(aside->drawing_offscreen, level(c.at_far)) << c.s << c.v << c.aside;
        for (WindowObject* w : {sys, v, u, aside}) {
            EXPECT_EQ(w->offscreen_owner, sys);
            EXPECT_EQ(w->last_offscreen, level(3));
        }
    }
    EXPECT_EQ(printed(send_to("s", "get-offscreen?")), "3");
    EXPECT_EQ(printed(send_to("v", "get-offscreen?")), "0");
    // A second chain, of any length, is refused.
    OffscreenWorld* first = sys->own_offscreen;
    send_to("s", "set-offscreen? 1");
    EXPECT_EQ(sys->own_offscreen, first);
    EXPECT_EQ(window_offscreen_level(sys), 3);
    // Off: a system window's subtree draws into none.
    send_to("s", "set-offscreen? 0");
    for (WindowObject* w : {sys, v, u, aside}) {
        EXPECT_EQ(w->offscreen_owner, nullptr);
        EXPECT_EQ(w->drawing_offscreen, nullptr);
        EXPECT_EQ(w->last_offscreen, nullptr);
    }
}

TEST_F(OffscreenChain, ANestedChainIsKeptByItsOwnerAndLeftForTheParents) {
    open_shown_tree();
    WindowObject* v = shown("v", "s", ":position '(10 . 10) :size '(50 . 50)");
    WindowObject* u = shown("u", "v", ":position '(5 . 5) :size '(10 . 10)");
    send_to("s", "set-offscreen? 2");
    send_to("v", "set-offscreen? 1");
    EXPECT_EQ(u->offscreen_owner, v);
    EXPECT_EQ(u->drawing_offscreen, v->own_offscreen);
    EXPECT_EQ(u->last_offscreen, v->own_offscreen);
    // The outer chain made again leaves the nested owner alone.
    send_to("s", "set-offscreen? 0");
    send_to("s", "set-offscreen? 2");
    EXPECT_EQ(v->offscreen_owner, v);
    EXPECT_EQ(u->offscreen_owner, v);
    // The nested chain off: its subtree draws into the parent's chain.
    send_to("v", "set-offscreen? 0");
    for (WindowObject* w : {v, u}) {
        EXPECT_EQ(w->offscreen_owner, sys);
        EXPECT_EQ(w->drawing_offscreen, sys->own_offscreen);
        EXPECT_EQ(w->last_offscreen, level(2));
    }
}

TEST_F(OffscreenChain, AResizedWindowKeepsAChainAsLongOfTheNewSize) {
    open_shown_tree();
    send_to("s", "set-offscreen? 2");
    sys->set_size(150, 80);
    pump();
    EXPECT_EQ(window_offscreen_level(sys), 2);
    for (int n : {1, 2}) {
        POINT size = bitmap_size(level(n));
        EXPECT_EQ(size.x, 150) << n;
        // One row more than the rect.
        EXPECT_EQ(size.y, 81) << n;
    }
}

TEST_F(OffscreenChain, ALevelGivingTheSameOffscreenInvalidatesNothing) {
    open_shown_tree();
    shown("v", "s", ":position '(10 . 10) :size '(50 . 50)");
    send_to("s", "set-offscreen? 2");
    send_to("v", "set-offscreen-level 5");
    pump_paints();
    ASSERT_TRUE(IsRectEmpty(&level(2)->update_rect));
    // Past the last, or at it: the same offscreen.
    send_to("v", "set-offscreen-level 2");
    EXPECT_TRUE(IsRectEmpty(&level(2)->update_rect));
    EXPECT_TRUE(IsRectEmpty(&level(1)->update_rect));
    // Back to the first: both levels want the view again.
    send_to("v", "set-offscreen-level 1");
    RECT in_system{10, 10, 60, 60};
    EXPECT_TRUE(EqualRect(&level(1)->update_rect, &in_system));
    EXPECT_TRUE(EqualRect(&level(2)->update_rect, &in_system));
}
