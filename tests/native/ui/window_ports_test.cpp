// Windows of the tree as ports: which DC a window draws on, at which
// origin, how nested focuses give their records back, and with-drawing.
#include "core/eval.h"
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/patterns.h"
#include "library/native_links.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/forms.h"
#include "tests/support/ui/window_tree_fixture.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

bool same_record(const PortRecord& a, const PortRecord& b) {
    return a.port_object == b.port_object && a.print_port == b.print_port && a.drawable == b.drawable &&
           a.origin_h == b.origin_h && a.origin_v == b.origin_v && a.owns_dc == b.owns_dc &&
           a.dc_window == b.dc_window && a.whole_window_dc == b.whole_window_dc;
}

class WindowPorts : public WindowTreeTest {
protected:
    void SetUp() override {
        WindowTreeTest::SetUp();
        make_tree();
        outer = view;
        inner = make_view(outer, 10, 5, 50, 50);
    }
    WindowObject* outer = nullptr;
    WindowObject* inner = nullptr;
};

}  // namespace

TEST_F(WindowPorts, AViewDrawsOnItsSystemWindowAtItsOwnPosition) {
    PortRecord saved;
    focus_port(inner, saved, nullptr);
    EXPECT_EQ(current_port.dc_window, system->hwnd);
    EXPECT_EQ(current_port.owns_dc, 1);
    EXPECT_EQ(current_port.origin_h, 50);
    EXPECT_EQ(current_port.origin_v, 25);
    inner->PaintRect(RECT{0, 0, 4, 4});
    restore_port(inner, saved);
    EXPECT_EQ(current_port.dc, nullptr);
    EXPECT_EQ(screen_pixel(system->hwnd, 50, 25), BLACK);
    EXPECT_EQ(screen_pixel(system->hwnd, 53, 28), BLACK);
    EXPECT_EQ(screen_pixel(system->hwnd, 54, 25), WHITE);
    EXPECT_EQ(screen_pixel(system->hwnd, 49, 25), WHITE);
}

TEST_F(WindowPorts, OriginOffsetsOfAncestorsMoveTheDrawing) {
    outer->origin_offset = POINT{7, 3};
    inner->origin_offset = POINT{1, 1};
    PortRecord saved;
    focus_port(inner, saved, nullptr);
    EXPECT_EQ(current_port.origin_h, 50 + 8);
    EXPECT_EQ(current_port.origin_v, 25 + 4);
    inner->PaintRect(RECT{0, 0, 2, 2});
    restore_port(inner, saved);
    EXPECT_EQ(screen_pixel(system->hwnd, 58, 29), BLACK);
    EXPECT_EQ(screen_pixel(system->hwnd, 50, 25), WHITE);
}

TEST_F(WindowPorts, NestedFocusGivesEachRecordBack) {
    PortRecord saved_system, saved_inner;
    focus_port(system, saved_system, nullptr);
    PortRecord focused_system = current_port;
    system->RGBForeColor(RGBColor{0xFFFF, 0, 0});
    focus_port(inner, saved_inner, nullptr);
    EXPECT_EQ(saved_inner.saved_fore_color, (RGBColor{0xFFFF, 0, 0}));
    restore_port(inner, saved_inner);
    EXPECT_TRUE(same_record(current_port, focused_system));
    // The outer port draws on a DC of its own window taken again.
    ASSERT_NE(current_port.dc, nullptr);
    EXPECT_EQ(WindowFromDC(current_port.dc), system->hwnd);
    EXPECT_EQ(inner->fore_color, (RGBColor{0xFFFF, 0, 0}));
    system->PaintRect(RECT{0, 0, 3, 3});
    restore_port(system, saved_system);
    EXPECT_TRUE(same_record(current_port, PortRecord{}));
    EXPECT_EQ(current_port.dc, nullptr);
    EXPECT_EQ(screen_pixel(system->hwnd, 1, 1), 0xFF0000u);
}

TEST_F(WindowPorts, ARelativeFocusBorrowsTheDc) {
    PortRecord saved_system, saved_inner;
    focus_port(system, saved_system, nullptr);
    HDC dc = current_port.dc;
    focus_port(inner, saved_inner, system);
    EXPECT_EQ(current_port.dc, dc);
    EXPECT_EQ(current_port.owns_dc, 0);
    EXPECT_EQ(current_port.origin_h, 50);
    EXPECT_EQ(current_port.origin_v, 25);
    restore_port(inner, saved_inner);
    EXPECT_EQ(current_port.dc, dc);
    EXPECT_EQ(current_port.owns_dc, 1);
    restore_port(system, saved_system);
}

TEST_F(WindowPorts, RootAndBlotterDrawOnAWindowDcOfTheMdiClient) {
    PortRecord saved;
    focus_port(root, saved, nullptr);
    EXPECT_EQ(current_port.dc_window, client);
    EXPECT_EQ(current_port.whole_window_dc, 1);
    EXPECT_EQ(current_port.origin_h, 0);
    restore_port(root, saved);
    MoveWindow(blotter->hwnd, 12, 9, 300, 200, FALSE);
    focus_port(blotter, saved, nullptr);
    EXPECT_EQ(current_port.dc_window, client);
    POINT p{0, 0};
    MapWindowPoints(blotter->hwnd, client, &p, 1);
    EXPECT_EQ(current_port.origin_h, p.x);
    EXPECT_EQ(current_port.origin_v, p.y);
    restore_port(blotter, saved);
}

TEST_F(WindowPorts, AWindowWithoutNativeWindowHasNoDc) {
    WindowObject* lone = new_window();
    PortRecord saved;
    focus_port(lone, saved, nullptr);
    EXPECT_EQ(current_port.dc, nullptr);
    EXPECT_EQ(current_port.owns_dc, 0);
    lone->PaintRect(RECT{0, 0, 10, 10});
    restore_port(lone, saved);
    WindowObject* unopened_view = new_window();
    link(unopened_view, system);
    unopened_view->system_window = system;
    focus_port(unopened_view, saved, nullptr);
    EXPECT_EQ(current_port.dc, nullptr);
    restore_port(unopened_view, saved);
}

TEST_F(WindowPorts, ReleaseCurrentPortGivesTheDcBackOnce) {
    PortRecord saved_system, saved_inner;
    focus_port(system, saved_system, nullptr);
    focus_port(inner, saved_inner, nullptr);
    release_current_port();
    EXPECT_EQ(current_port.dc, nullptr);
    EXPECT_EQ(current_port.owns_dc, 0);
    // Leaving gives nothing back twice, and the outer port takes its DC again.
    restore_port(inner, saved_inner);
    ASSERT_NE(current_port.dc, nullptr);
    EXPECT_EQ(WindowFromDC(current_port.dc), system->hwnd);
    restore_port(system, saved_system);
    EXPECT_EQ(current_port.dc, nullptr);
}
