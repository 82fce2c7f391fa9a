// Capture, dragging, the drag detection and the reports of the mouse, and
// the grow outline on the blotter.
#include <string>

#include "core/eval.h"
#include "core/rooted_value.h"
#include "tests/support/forms.h"
#include "tests/support/ui/recorder_fixture.h"
#include "ui/window/grow_outline.h"
#include "ui/window/mouse_capture.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_tree.h"
#include "ui/window/z_order.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class MouseCapture : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        open_tree();
        v = open("v", "s", ":size '(20 . 30) :position '(5 . 6)");
        show(v);
        events();
    }
    bool tracking() { return eval_text("(tracking-drag?)") != nil; }
    WindowObject* v = nullptr;
};

}  // namespace

TEST_F(MouseCapture, ADragHoldsTheCaptureOnTheSystemWindow) {
    v->start_drag(3, 4, false);
    EXPECT_EQ(events(), "((drag v 3 4))");
    EXPECT_TRUE(tracking());
    EXPECT_EQ(mouse.capture_window, v);
    EXPECT_EQ(mouse.dragged_window, v);
    EXPECT_EQ(GetCapture(), sys->hwnd);
    // Released during the drag, the capture comes back to the dragged one.
    v->release_mouse();
    EXPECT_EQ(mouse.capture_window, v);
    EXPECT_EQ(GetCapture(), sys->hwnd);
    // Any window ends the drag.
    sys->release_drag();
    EXPECT_FALSE(tracking());
    EXPECT_EQ(mouse.dragged_window, nullptr);
    EXPECT_EQ(mouse.capture_window, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    v->start_drag(1, 2, true);
    EXPECT_EQ(events(), "((mouse-reposition v 1 2))");
    end_mouse_press();
    EXPECT_FALSE(tracking());
    EXPECT_EQ(mouse.dragged_window, nullptr);
    // The blotter captures on the MDI client.
    blotter->capture_mouse();
    EXPECT_EQ(GetCapture(), client);
    end_mouse_press();
    EXPECT_EQ(GetCapture(), client);
    blotter->release_mouse();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MouseCapture, ADragStartsWhenTheWindowIsReadyAndDraggable) {
    mouse.click_window = v;
    mouse.click_point = POINT{7, 8};
    mouse.drag_may_start = true;
    check_drag_start(v, 9, 9);
    EXPECT_EQ(events(), "((ready-mouse-drag? v 9 9))");
    EXPECT_TRUE(mouse.drag_may_start);
    eval_text("(set! ready-drag t)");
    check_drag_start(v, 9, 9);
    EXPECT_EQ(events(), "((ready-mouse-drag? v 9 9) (get-draggable? v 9 9))");
    EXPECT_TRUE(mouse.drag_in_progress);
    EXPECT_FALSE(mouse.drag_may_start);
    EXPECT_EQ(mouse.dragged_window, nullptr);
    mouse.drag_may_start = true;
    eval_text("(set! draggable t)");
    check_drag_start(v, 10, 10);
    EXPECT_EQ(events(), "((ready-mouse-drag? v 10 10) (get-draggable? v 10 10) (drag v 7 8))");
    EXPECT_EQ(mouse.dragged_window, v);
    end_mouse_press();
    mouse.click_window = nullptr;
}

TEST_F(MouseCapture, TheMouseIsReportedToTheWindowUnderIt) {
    sys->active = v->active = 1;
    POINT at{2, 3};
    MapWindowPoints(v->hwnd, client, &at, 1);
    track_mouse(at.x, at.y, false);
    EXPECT_EQ(events(), "((enter-mouse v) (activate-cursor v 2 3) (mouse-move-system v 2 3))");
    track_mouse(at.x, at.y, false);
    EXPECT_EQ(events(), "()");
    track_mouse(at.x, at.y, true);
    EXPECT_EQ(events(), "((activate-cursor v 2 3) (mouse-move-system v 2 3))");
    // Elsewhere in the system window.
    POINT out{150, 80};
    MapWindowPoints(sys->hwnd, client, &out, 1);
    track_mouse(out.x, out.y, false);
    EXPECT_EQ(events(), "((exit-mouse v) (enter-mouse s) (activate-cursor s 150 80) (mouse-move-system s 150 80))");
    // An inactive window gets no moves: the blotter does; a windoid gets
    // them all the same.
    v->active = 0;
    track_mouse(at.x, at.y, false);
    EXPECT_EQ(mouse.window_under, blotter);
    WindowObject* f = open("f", "blotter", ":floating? t :position '(300 . 300) :size '(20 . 20)");
    show(f);
    sync_blotter_children();
    POINT in_f{4, 4};
    MapWindowPoints(f->hwnd, client, &in_f, 1);
    track_mouse(in_f.x, in_f.y, false);
    EXPECT_EQ(mouse.window_under, f);
    track_mouse(at.x, at.y, false);
    events();
    // While a drag is tracked the moves are drags, with the offsets from
    // the click point.
    v->active = 1;
    track_mouse(at.x, at.y, false);
    events();
    v->start_drag(0, 0, false);
    mouse.click_point = POINT{1, 1};
    POINT inside{10, 12};
    MapWindowPoints(v->hwnd, client, &inside, 1);
    track_mouse(inside.x, inside.y, false);
    EXPECT_EQ(events(), "((drag v 0 0) (activate-cursor v 10 12) (mouse-drag-system v 10 12 9 11))");
    // The capture window takes the moves wherever they are.
    track_mouse(out.x, out.y, false);
    POINT in_v{150, 80};
    MapWindowPoints(sys->hwnd, v->hwnd, &in_v, 1);
    std::string x = std::to_string(in_v.x), y = std::to_string(in_v.y);
    EXPECT_EQ(events(), "((activate-cursor v " + x + " " + y + ") (mouse-drag-system v " + x + " " + y + " " +
                            std::to_string(in_v.x - 1) + " " + std::to_string(in_v.y - 1) + "))");
    sys->release_drag();
}

namespace {

class GrowOutline : public MouseCapture {
protected:
    // The MDI client's pixel at a point of the blotter, erased first.
    uint32_t pixel(int x, int y) {
        POINT p{x, y};
        MapWindowPoints(blotter->hwnd, client, &p, 1);
        return screen_pixel(client, p.x, p.y);
    }
    void repaint() { RedrawWindow(client, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }
    static const RECT limits, pin;
};

const RECT GrowOutline::limits{10, 10, 100, 100};
const RECT GrowOutline::pin{-1000, -1000, 1000, 1000};

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST_F(GrowOutline, TheOutlineFollowsWithinTheLimitsAndLeavesNothing) {
    repaint();
    uint32_t background = pixel(320, 200);
    RootedValue state(grow_setup(blotter, POINT{300, 200}, POINT{350, 250}, POINT{0, 0}, 0, limits, pin));
    // The dotted outline inverts the top edge from the origin.
    bool inverted = false;
    for (int x = 300; x < 350; ++x) inverted = inverted || pixel(x, 200) != background;
    EXPECT_TRUE(inverted);
    grow_action(blotter, state, POINT{600, 205});
    EXPECT_EQ(cell_data_pointer<GrowState>(state)->corner.x, 400);
    EXPECT_EQ(cell_data_pointer<GrowState>(state)->corner.y, 210);
    // Leftward of the origin, as far as the same maximum.
    grow_action(blotter, state, POINT{0, 205});
    EXPECT_EQ(cell_data_pointer<GrowState>(state)->corner.x, 200);
    RECT last = grow_terminate(blotter, state);
    EXPECT_TRUE(same_rect(last, RECT{200, 200, 300, 210}));
    for (int x = 195; x < 405; ++x) {
        EXPECT_EQ(pixel(x, 200), background) << x;
        EXPECT_EQ(pixel(x, 209), background) << x;
    }
    // Terminated, the state is gone.
    EXPECT_EQ(cell_data_word(state), 0u);
    expect_error(2, state, [&] { grow_action(blotter, state, POINT{0, 0}); });
    expect_error(2, state, [&] { grow_terminate(blotter, state); });
    Value foreign = make_pointer_value(&state, PK_POINTER);
    expect_error(2, foreign, [&] { grow_terminate(blotter, foreign); });
}

TEST_F(GrowOutline, ModesPinsAndOffsets) {
    RootedValue state(grow_setup(blotter, POINT{300, 300}, POINT{330, 330}, POINT{2, 3}, 1, limits,
                                 RECT{0, 0, 360, 1000}));
    EXPECT_EQ(cell_data_pointer<GrowState>(state)->corner.x, 332);
    EXPECT_EQ(cell_data_pointer<GrowState>(state)->corner.y, 333);
    // Mode 1: only the width follows; the corner is pinned.
    grow_action(blotter, state, POINT{500, 500});
    EXPECT_EQ(cell_data_pointer<GrowState>(state)->corner.x, 360);
    EXPECT_EQ(cell_data_pointer<GrowState>(state)->corner.y, 333);
    // Below the minimum width, on its side of the origin.
    grow_action(blotter, state, POINT{299, 0});
    EXPECT_EQ(cell_data_pointer<GrowState>(state)->corner.x, 310);
    RECT outline = cell_data_pointer<GrowState>(state)->outline;
    grow_action(blotter, state, POINT{299, 900});  // the same corner
    EXPECT_TRUE(same_rect(cell_data_pointer<GrowState>(state)->outline, outline));
    grow_terminate(blotter, state);
    state = grow_setup(blotter, POINT{300, 300}, POINT{330, 330}, POINT{0, 0}, 2, limits, pin);
    grow_action(blotter, state, POINT{900, 305});
    EXPECT_EQ(cell_data_pointer<GrowState>(state)->corner.x, 330);
    EXPECT_EQ(cell_data_pointer<GrowState>(state)->corner.y, 310);
    grow_terminate(blotter, state);
}
