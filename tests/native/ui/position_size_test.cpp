// Position and size: the moves and resizes of each kind, what they
// invalidate, size-update from the native window's report, and the
// rectangles in other windows' coordinates.
#include "core/host.h"
#include "graphics/geometry.h"
#include "tests/support/ui/recorder_fixture.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// The helpers ask Windows about the real window, so the tests compare the objects' own figures
// with an independent source.
class PositionSize : public RecorderTest {
protected:
    // Maps the client origin of one window into the client coordinates of another.
    static POINT origin_in(HWND hwnd, HWND in) {
        POINT p{0, 0};
        MapWindowPoints(hwnd, in, &p, 1);
        return p;
    }
    // A client rect starts at (0, 0), so its right and bottom are the width and height.
    static RECT client_of(HWND hwnd) {
        RECT r;
        GetClientRect(hwnd, &r);
        return r;
    }
    // In screen coordinates and with the borders, unlike client_of.
    static RECT outer_of(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        return r;
    }
};

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST_F(PositionSize, AMoveTellsTheOldPositionAndNoMoveTellsNothing) {
    open_tree();
    WindowObject* v = open("v", "s", ":position '(5 . 6) :size '(10 . 20)");
    // The text gives the vertical first, so (5 . 6) is x = 6, y = 5; set_position takes x first.
    POINT at = v->get_position();
    EXPECT_EQ(at.x, 6);
    EXPECT_EQ(at.y, 5);
    v->set_position(6, 5);
    // Reading the events also empties the record, so each check sees what happened since the one
    // before.
    EXPECT_EQ(events(), "()");
    v->set_position(30, 40);
    EXPECT_EQ(events(), "((position-update v 6 5))");
    EXPECT_EQ(origin_in(v->hwnd, sys->hwnd).x, 30);
    EXPECT_EQ(origin_in(v->hwnd, sys->hwnd).y, 40);
    EXPECT_EQ(client_of(v->hwnd).right, 20);
    // A system window's client origin comes to the point in the blotter.
    RECT outer = outer_of(sys->hwnd);
    sys->set_position(50, 60);
    EXPECT_EQ(origin_in(sys->hwnd, blotter->hwnd).x, 50);
    EXPECT_EQ(origin_in(sys->hwnd, blotter->hwnd).y, 60);
    // Moving must not change the size, borders included.
    EXPECT_EQ(outer_of(sys->hwnd).right - outer_of(sys->hwnd).left, outer.right - outer.left);
    EXPECT_EQ(events(), "((position-update s 20 10))");
    // The root has no place to move to.
    root->set_position(5, 5);
    EXPECT_EQ(events(), "()");
}

TEST_F(PositionSize, ATransparentViewInvalidatesOnlyInEditMode) {
    open_tree();
    WindowObject* v = open("v", "s", ":position '(5 . 6) :size '(10 . 20)", "(set! transparent? t)");
    show(v);
    // Empties the update region, so that what is pending afterwards comes from the move under
    // test.
    validate_all(sys->hwnd);
    v->set_position(40, 30);
    EXPECT_TRUE(EmptyRect(update_rect(sys->hwnd)));
    v->edit = 1;
    // The view is 20 by 10 and stands at (40, 30) since the last move, which gives the two rects
    // below. The pending rect has to contain both; it may be larger.
    v->set_position(70, 50);
    RECT pending = update_rect(sys->hwnd);
    // The old area and the new one, in the system window.
    EXPECT_TRUE(rect_in_rect(RECT{40, 30, 60, 40}, pending));
    EXPECT_TRUE(rect_in_rect(RECT{70, 50, 90, 60}, pending));
    // An opaque view outside edit mode invalidates both as well.
    WindowObject* o = open("o", "s", ":position '(0 . 100) :size '(10 . 10)");
    show(o);
    validate_all(sys->hwnd);
    o->set_position(150, 0);
    pending = update_rect(sys->hwnd);
    EXPECT_TRUE(rect_in_rect(RECT{100, 0, 110, 10}, pending));
    EXPECT_TRUE(rect_in_rect(RECT{150, 0, 160, 10}, pending));
}

TEST_F(PositionSize, ASystemWindowTakesExactlyTheAskedSizeAndHearsTheOldOne) {
    open_tree();
    sys->set_size(300, 150);
    EXPECT_EQ(client_of(sys->hwnd).right, 300);
    EXPECT_EQ(client_of(sys->hwnd).bottom, 150);
    EXPECT_TRUE(same_rect(sys->bounds, RECT{0, 0, 300, 150}));
    EXPECT_TRUE(same_rect(sys->view_rect, sys->bounds));
    // The bounds, the view rect and the previous rect must all follow the new size.
    EXPECT_TRUE(same_rect(sys->previous_rect, sys->bounds));
    EXPECT_EQ(events(), "((size-update s 200 100))");
    // Neither the same size again nor the 0 by 0 report of a minimized window may count as a
    // resize; otherwise a size-update with 300 150 would show up.
    sys->set_size(300, 150);
    SendMessageA(sys->hwnd, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    EXPECT_EQ(events(), "()");
}

TEST_F(PositionSize, AViewIsResizedInPlace) {
    open_tree();
    WindowObject* v = open("v", "s", ":position '(5 . 6) :size '(10 . 20)");
    show(v);
    validate_all(sys->hwnd);
    v->set_size(40, 30);
    EXPECT_EQ(client_of(v->hwnd).right, 40);
    EXPECT_EQ(client_of(v->hwnd).bottom, 30);
    EXPECT_EQ(origin_in(v->hwnd, sys->hwnd).x, 6);
    // The whole new area is pending, 6 + 40 = 46 by 5 + 30 = 35, not just the strip that was
    // added.
    EXPECT_TRUE(rect_in_rect(RECT{6, 5, 46, 35}, update_rect(sys->hwnd)));
    EXPECT_EQ(events(), "((size-update v 20 10))");
    // Nothing is checked after this; the call on the root just has to return.
    root->set_size(10, 10);
}

TEST_F(PositionSize, TheBlotterResizesTheFrameUnlessItIsMaximized) {
    open_tree();
    // Drops the events left by opening the windows.
    events();
    RECT before = outer_of(frame);
    POINT size = blotter->get_size();
    blotter->set_size(size.x + 30, size.y + 20);
    RECT after = outer_of(frame);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    // The borders stay the same, so the frame's outer size grows by just what the blotter was
    // asked to grow.
    EXPECT_EQ(after.right - after.left, before.right - before.left + 30);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 20);
    // The blotter takes the MDI client's new size.
    EXPECT_TRUE(same_rect(blotter->bounds, client_of(client)));
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    // Maximizing changed the frame, so the rect to compare with is taken again.
    before = outer_of(frame);
    size = blotter->get_size();
    blotter->set_size(size.x - 50, size.y - 50);
    EXPECT_TRUE(same_rect(outer_of(frame), before));
}

TEST_F(PositionSize, RectanglesInOtherWindowsCoordinates) {
    open_tree();
    WindowObject* v = open("v", "s", ":position '(5 . 6) :size '(10 . 20)");
    RECT outer = outer_of(sys->hwnd);
    // A RECT is passed as two points, its top-left and bottom-right corners.
    MapWindowPoints(HWND_DESKTOP, frame, reinterpret_cast<POINT*>(&outer), 2);
    EXPECT_TRUE(same_rect(window_system_rect(sys), outer));
    POINT in_root = origin_in(v->hwnd, client);
    // For a view the rect is its client area in the MDI client's coordinates, while a system
    // window above gives its outer rect in the frame's.
    EXPECT_TRUE(same_rect(window_system_rect(v), RECT{in_root.x, in_root.y, in_root.x + 20, in_root.y + 10}));
    EXPECT_TRUE(same_rect(window_rect_in_parent(v), RECT{6, 5, 26, 15}));
    EXPECT_TRUE(same_rect(window_rect_in_system_window(v), RECT{6, 5, 26, 15}));
    // The view covers {6, 5, 26, 15}. This rect shares the single pixel (25, 14) with it; the next
    // one starts at the right edge 26, which is outside.
    EXPECT_TRUE(window_touches_rect(v, RECT{25, 14, 30, 30}));
    EXPECT_FALSE(window_touches_rect(v, RECT{26, 0, 30, 30}));
    HRGN region = v->get_region();
    RECT box;
    GetRgnBox(region, &box);
    // The region belongs to the caller, who deletes it once its box is read.
    DeleteObject(region);
    EXPECT_TRUE(same_rect(box, window_system_rect(v)));
    // Far from every frame of the tests beside this one, whose borders
    // would take the cursor for sizing.
    SetCursorPos(1000, 700);
    POINT cursor;
    // Read back rather than assumed, because Windows keeps the cursor on the screen and may have
    // moved the point.
    GetCursorPos(&cursor);
    POINT mouse = window_mouse_position(v);
    POINT screen{0, 0};
    ClientToScreen(v->hwnd, &screen);
    EXPECT_EQ(mouse.x, cursor.x - screen.x);
    EXPECT_EQ(mouse.y, cursor.y - screen.y);
}
