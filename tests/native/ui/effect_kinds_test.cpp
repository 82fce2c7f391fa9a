// The effect kinds on a real window: each generator's steps drawn from
// the offscreen's new picture over the old one on the screen, against a
// model of each kind's step rule computed here (rect unions, copies from
// other places, scrolls); the clipping shapes and the zooms probed well
// inside and outside; rects anywhere in the window, empty rects, the
// port's clip kept.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "core/symbols.h"
#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "tests/support/forms.h"
#include "tests/support/ui/effects_fixture.h"
#include "ui/effects/effect_state.h"
#include "ui/window/window_port.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// k / 256 of a length, as the kinds take it: toward zero, 16 bits.
int share(int k, int length) { return int16_t(k * length / 256); }

RECT cut(RECT a, const RECT& b) {
    a.left = std::max(a.left, b.left), a.top = std::max(a.top, b.top);
    a.right = std::min(a.right, b.right), a.bottom = std::min(a.bottom, b.bottom);
    return a;
}
bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The step rules, from c to s, on the model.
struct Kind {
    std::string name;
    int orientation;
};

void copy_in(ScreenModel& m, const RECT& effect, const RECT& part) {
    RECT r = cut(part, effect);
    if (!empty(r)) m.copy(r);
}
void copy_from(ScreenModel& m, const RECT& effect, const RECT& source, const RECT& destination) {
    RECT a = cut(source, effect), b = cut(destination, effect);
    if (!empty(a) && !empty(b)) m.copy(a, b);
}

void model_step(ScreenModel& m, const Kind& k, const RECT& e, int c, int s) {
    const int l = e.left, t = e.top, r = e.right, b = e.bottom, wd = r - l, ht = b - t, o = k.orientation;
    const int v = o & 3, h = o & 12;
    if (k.name == "wipe-sides") {
        RECT p = e;
        if (v == 1) p.bottom = t + share(s, ht);
        if (v == 2) p.top = b - share(s, ht);
        if (h == 4) p.right = l + share(s, wd);
        if (h == 8) p.left = r - share(s, wd);
        copy_in(m, e, p);
    } else if (k.name == "center-in") {
        if (o == 0 || o == 2) {
            int d = share(s, ht) / 2;
            copy_in(m, e, RECT{l, t, r, t + d});
            copy_in(m, e, RECT{l, b - d, r, b});
        }
        if (o == 0 || o == 1) {
            int d = share(s, wd) / 2;
            copy_in(m, e, RECT{l, t, l + d, b});
            copy_in(m, e, RECT{r - d, t, r, b});
        }
    } else if (k.name == "center-out") {
        RECT p = e;
        if (o == 0 || o == 2) p.top = (t + b - share(s, ht)) / 2, p.bottom = (t + b + share(s, ht)) / 2;
        if (o == 0 || o == 1) p.left = (l + r - share(s, wd)) / 2, p.right = (l + r + share(s, wd)) / 2;
        copy_in(m, e, p);
    } else if (k.name == "cover-sides") {
        RECT to = e, from = e;
        int dv = share(s, ht), dh = share(s, wd);
        if (v == 1) to.bottom = t + dv, from.top = b - dv;
        if (v == 2) to.top = b - dv, from.bottom = t + dv;
        if (h == 4) to.right = l + dh, from.left = r - dh;
        if (h == 8) to.left = r - dh, from.right = l + dh;
        copy_from(m, e, from, to);
    } else if (k.name == "push-sides") {
        if (o == 1 || o == 2) {
            int a = o == 1 ? share(256 - s, ht) : share(c, ht), bb = o == 1 ? share(256 - c, ht) : share(s, ht);
            int d = int16_t(bb - a);
            m.scroll(e, 0, o == 1 ? d : -d);
            copy_from(m, e, RECT{l, t + a, r, t + bb}, o == 1 ? RECT{l, t, r, t + d} : RECT{l, b - d, r, b});
        } else if (o == 4 || o == 8) {
            int a = o == 4 ? share(256 - s, wd) : share(c, wd), bb = o == 4 ? share(256 - c, wd) : share(s, wd);
            int d = int16_t(bb - a);
            m.scroll(e, o == 4 ? d : -d, 0);
            copy_from(m, e, RECT{l + a, t, l + bb, b}, o == 4 ? RECT{l, t, l + d, b} : RECT{r - d, t, r, b});
        } else {
            copy_in(m, e, e);
        }
    } else if (k.name == "reveal-sides") {
        int cv = share(c, ht), nv = share(s, ht), ch = share(c, wd), nh = share(s, wd), dx = 0, dy = 0;
        RECT scrolled = e, vs = e, hs = e;
        if (v == 1) vs.bottom = t + nv, scrolled.top = t + cv, dy = nv - cv;
        if (v == 2) vs.top = b - nv, scrolled.bottom = b - cv, dy = cv - nv;
        if (h == 4) hs.right = l + nh, scrolled.left = l + ch, dx = nh - ch;
        if (h == 8) hs.left = r - nh, scrolled.right = r - ch, dx = ch - nh;
        if (!empty(scrolled)) m.scroll(scrolled, dx, dy);
        if (dx) copy_in(m, e, hs);
        if (dy) copy_in(m, e, vs);
    } else if (k.name == "wipe-slash") {
        for (int i = c + 1; i <= s; ++i) {
            int dv = share(i, ht) + 4, dh = share(i, wd) + 4;
            if (o == 1) {
                copy_in(m, e, RECT{l + dh, b - dv, r, b});
                copy_in(m, e, RECT{l, t, r - dh, t + dv});
            } else {
                copy_in(m, e, RECT{l, b - dv, r - dh, b});
                copy_in(m, e, RECT{l + dh, t, r, t + dv});
            }
        }
    }
}

std::string rect_text(const RECT& r) {
    return "'(" + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom) + ")";
}

class EffectKinds : public EffectsTest {
protected:
    static ScreenModel all_new() {
        ScreenModel m;
        m.copy(RECT{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
        return m;
    }
    // (send s KIND ARGUMENTS) as the global e.
    void make(const std::string& call) { eval_text(("(set! e (send s " + call + "))").c_str()); }
    // The step drawn with the port on the system window.
    void step(int s) {
        WindowFocus focus(system);
        eval_text(("(send s action-effect e " + std::to_string(s) + ")").c_str());
    }
    void finish() {
        WindowFocus focus(system);
        eval_text("(send s finishing-effect e)");
    }
    EffectState* state() { return effect_argument(symbol_global_value(sym("e"))); }
};

}  // namespace

TEST_F(EffectKinds, EachKindDrawsItsStepsLowerOnesAfterHigherTooAndTheFinishShowsTheRect) {
    const Kind kinds[] = {
        {"wipe-sides", 1},   {"wipe-sides", 2},   {"wipe-sides", 4},   {"wipe-sides", 8},   {"wipe-sides", 5},
        {"wipe-sides", 10},  {"wipe-sides", 0},   {"center-in", 0},    {"center-in", 1},    {"center-in", 2},
        {"center-out", 0},   {"center-out", 1},   {"center-out", 2},   {"center-out", 3},   {"cover-sides", 1},
        {"cover-sides", 2},  {"cover-sides", 4},  {"cover-sides", 8},  {"cover-sides", 6},  {"cover-sides", 0},
        {"push-sides", 1},   {"push-sides", 2},   {"push-sides", 4},   {"push-sides", 8},   {"push-sides", 3},
        {"reveal-sides", 1}, {"reveal-sides", 2}, {"reveal-sides", 4}, {"reveal-sides", 8}, {"reveal-sides", 9},
        {"wipe-slash", 1},   {"wipe-slash", 0},
    };
    // W's bounds, and a rect inside the window: everything is measured
    // from its corner.
    for (RECT r : {RECT{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}, RECT{20, 30, 101, 90}}) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.name + " " + std::to_string(k.orientation) + " at " + std::to_string(r.left));
            show_old();
            ScreenModel model;
            make(k.name + " " + std::to_string(k.orientation) + " " + (r.left ? rect_text(r) : "nil"));
            int c = 0;
            for (int s : {40, 128, 96, 200}) {
                step(s);
                model_step(model, k, r, c, s);
                c = s;
                ASSERT_EQ(screen_difference(model), "") << "step " << s;
            }
            finish();
            model.copy(r);
            ASSERT_EQ(screen_difference(model), "");
        }
    }
}

TEST_F(EffectKinds, PushSidesMovesTheOldPictureByQuartersAndFillsFromTheNewOnesEnd) {
    make("push-sides 1 nil");
    for (int quarter = 1; quarter <= 4; ++quarter) {
        step(64 * quarter);
        int d = SCREEN_HEIGHT - share(256 - 64 * quarter, SCREEN_HEIGHT);
        EXPECT_NEAR(d, SCREEN_HEIGHT * quarter / 4, 1);
        ScreenModel model;
        // The top d rows show the new picture's last d rows; the old one,
        // all green, moved down below them.
        model.copy(RECT{0, SCREEN_HEIGHT - d, SCREEN_WIDTH, SCREEN_HEIGHT}, RECT{0, 0, SCREEN_WIDTH, d});
        EXPECT_EQ(screen_difference(model), "") << quarter;
    }
    finish();
}

TEST_F(EffectKinds, BlindsDrawTheLinesInStrideOrder) {
    // Rows 0 4 1 5 2 6 3 7 of a rect 8 high, an eighth of the steps each.
    make("blinds 0 4 '(10 20 60 28)");
    ScreenModel model;
    for (int i = 0; int row : {0, 4, 1, 5, 2, 6, 3, 7}) {
        step(32 * ++i);
        model.copy(RECT{10, 20 + row, 60, 21 + row});
        ASSERT_EQ(screen_difference(model), "") << row;
    }
    finish();
    // Columns; stride 0: line 0 only until the finish.
    show_old();
    make("blinds 1 0 '(10 20 60 28)");
    step(256);
    ScreenModel first;
    first.copy(RECT{10, 20, 11, 28});
    EXPECT_EQ(screen_difference(first), "");
    finish();
    first.copy(RECT{10, 20, 60, 28});
    EXPECT_EQ(screen_difference(first), "");
}

TEST_F(EffectKinds, BlindsWithANegativeStrideTakeEveryLineOnceInSomeOrder) {
    for (int n : {1, 2, 37, 150}) {
        make("blinds 0 -1 '(0 0 200 " + std::to_string(n) + ")");
        Ptr table = state()->order_table;
        ASSERT_NE(table, nullptr);
        uint16_t count;
        std::memcpy(&count, table, 2);
        ASSERT_EQ(count, n);
        std::set<int> lines;
        for (int i = 0; i < n; ++i) {
            uint16_t line;
            std::memcpy(&line, table + 2 + 2 * i, 2);
            lines.insert(line);
        }
        EXPECT_EQ(lines.size(), size_t(n));
        EXPECT_EQ(*lines.rbegin(), n - 1);
        show_old();
        step(256);
        ScreenModel model;
        model.copy(RECT{0, 0, 200, n});
        EXPECT_EQ(screen_difference(model), "") << n;
        finish();
    }
}

TEST_F(EffectKinds, CheckerboardDrawsHalfTheCellsFirstAndTheRestAtTheFinish) {
    for (RECT r : {RECT{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}, RECT{20, 30, 100, 91}}) {
        show_old();
        make("checkerboard 7 " + (r.left ? rect_text(r) : std::string("nil")));
        step(128);
        ScreenModel model;
        for (int i = 0; r.top + 7 * i < r.bottom; ++i) {
            for (int j = i % 2; r.left + 7 * j < r.right; j += 2) {
                model.copy(cut(RECT{r.left + 7 * j, r.top + 7 * i, r.left + 7 * j + 7, r.top + 7 * i + 7}, r));
            }
        }
        EXPECT_EQ(screen_difference(model), "");
        step(256);
        EXPECT_EQ(screen_difference(model), "");
        finish();
        model.copy(r);
        EXPECT_EQ(screen_difference(model), "");
    }
}

TEST_F(EffectKinds, NothingIsDrawnBeforeTheFinishWithoutCellsOrDirectionOrArea) {
    const RECT whole{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}, none{0, 0, 0, 0};
    struct Case {
        const char* call;
        RECT finished;  // what the finish shows
    } cases[] = {
        {"checkerboard 0 nil", whole},         {"checkerboard -4 nil", whole},
        {"center-in 3 nil", whole},            {"wipe-sides 5 '(10 10 10 50)", none},
        {"blinds 0 2 '(10 10 50 -3)", none},   {"copy-mask 0 4 '(30 30 20 60)", none},
        {"zoom-in 0 '(10 10 60 10)", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        show_old();
        ScreenModel model;
        make(c.call);
        for (int s : {1, 128, 256}) step(s);
        EXPECT_EQ(screen_difference(model), "");
        finish();
        if (!empty(c.finished)) model.copy(c.finished);
        EXPECT_EQ(screen_difference(model), "");
    }
    WindowFocus focus(system);
    eval_text("(send s dissolve '(10 10 50 10))");
    EXPECT_EQ(screen_difference(ScreenModel{}), "");
}

TEST_F(EffectKinds, CopyMaskRevealsThroughTheGrowingIris) {
    make("copy-mask 99 4 nil");
    step(0);
    EXPECT_EQ(screen_difference(ScreenModel{}), "");
    step(128);
    // The ellipse inscribed in the rect: its centre and the middles of its
    // sides just inside, the corners out.
    for (POINT p : {POINT{100, 75}, POINT{4, 75}, POINT{195, 75}, POINT{100, 4}, POINT{100, 145}}) {
        EXPECT_EQ(at(p.x, p.y), new_pixel(p.x, p.y)) << p.x << "," << p.y;
    }
    for (POINT p : {POINT{3, 3}, POINT{196, 3}, POINT{3, 146}, POINT{196, 146}}) EXPECT_EQ(at(p.x, p.y), OLD);
    step(256);
    EXPECT_EQ(screen_difference(all_new()), "");
    finish();
    // Its inverse: the rect less an ellipse shrinking away.
    show_old();
    make("copy-mask 0 5 '(20 30 100 90)");
    step(128);
    EXPECT_EQ(at(60, 60), OLD);
    EXPECT_EQ(at(21, 31), new_pixel(21, 31));
    EXPECT_EQ(at(99, 89), new_pixel(99, 89));
    EXPECT_EQ(at(19, 31), OLD);
    step(256);
    EXPECT_EQ(at(60, 60), new_pixel(60, 60));
    finish();
}

TEST_F(EffectKinds, CopyMaskTrianglesGrowFromTheCornersOfTheRect) {
    const RECT r{20, 30, 100, 90};
    // At step 64 each triangle has legs of half the width and height.
    struct Case {
        int shape;
        POINT inside, outside;
    } cases[] = {
        {0, {23, 33}, {50, 50}},
        {1, {96, 33}, {70, 50}},
        {2, {96, 86}, {70, 70}},
        {3, {23, 86}, {50, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        show_old();
        make("copy-mask 0 " + std::to_string(c.shape) + " " + rect_text(r));
        step(64);
        EXPECT_EQ(at(c.inside.x, c.inside.y), new_pixel(c.inside.x, c.inside.y));
        EXPECT_EQ(at(c.outside.x, c.outside.y), OLD);
        // Nothing of the rect's outside, nor of the window's other corners.
        EXPECT_EQ(at(3, 3), OLD);
        EXPECT_EQ(at(196, 146), OLD);
        step(256);
        EXPECT_EQ(at(60, 60), new_pixel(60, 60));
        EXPECT_EQ(at(101, 60), OLD);
        finish();
    }
}

TEST_F(EffectKinds, TheShapesStayInsideThePortsClipWhichIsBackAfterTheFinish) {
    WindowFocus focus(system);
    ClipRect(RECT{0, 0, 120, 100});
    eval_text("(set! e (send s copy-mask 0 4 nil))");
    eval_text("(send s action-effect e 256)");
    EXPECT_EQ(at(110, 90), new_pixel(110, 90));
    EXPECT_EQ(at(130, 90), OLD);
    EXPECT_EQ(at(110, 110), OLD);
    eval_text("(send s finishing-effect e)");
    EXPECT_EQ(at(130, 90), OLD);
    // An early finish shows the whole rect within the clip the port had.
    show_old();
    eval_text("(set! e (send s copy-mask 0 0 nil))");
    eval_text("(send s action-effect e 10)");
    EXPECT_EQ(at(100, 80), OLD);
    eval_text("(send s finishing-effect e)");
    EXPECT_EQ(at(100, 80), new_pixel(100, 80));
    EXPECT_EQ(at(119, 99), new_pixel(119, 99));
    EXPECT_EQ(at(120, 99), OLD);
    RECT box;
    EXPECT_EQ(GetClipBox(current_port.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 120);
    EXPECT_EQ(box.bottom, 100);
}

TEST_F(EffectKinds, TheZoomsStretchBetweenTheCentreAndTheWholeArea) {
    // Growing into the centre: the whole picture shrunk to half.
    make("zoom-in 0 nil");
    step(128);
    EXPECT_EQ(at(30, 30), OLD);
    uint32_t corner = at(52, 39), end = at(147, 110);
    EXPECT_LE(corner >> 16, 8u);           // about the picture's (0, 0)
    EXPECT_LE((corner >> 8) & 255, 8u);
    EXPECT_GE(end >> 16, 190u);            // about its (199, 149)
    EXPECT_GE((end >> 8) & 255, 140u);
    step(256);
    EXPECT_EQ(screen_difference(all_new()), "");
    finish();
    // Shrinking a magnified centre: the area shows the middle half.
    show_old();
    make("zoom-out 1 nil");
    step(128);
    uint32_t left = at(1, 75), right = at(198, 75);
    EXPECT_NEAR(double(left >> 16), 50, 3);
    EXPECT_NEAR(double(right >> 16), 149, 3);
    EXPECT_EQ((left >> 8) & 255, 75u);  // the vertical axis is not zoomed
    finish();
}
