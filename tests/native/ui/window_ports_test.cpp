// Windows of the tree as ports: which DC a window draws on, at which
// origin, how nested focuses give their records back, and with-drawing.
#include <cstdio>
#include <string>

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
    // The outer port draws on a DC of its own window.
    ASSERT_NE(current_port.dc, nullptr);
    EXPECT_EQ(WindowFromDC(current_port.dc), system->hwnd);
    EXPECT_EQ(inner->fore_color, (RGBColor{0xFFFF, 0, 0}));
    system->PaintRect(RECT{0, 0, 3, 3});
    restore_port(system, saved_system);
    EXPECT_TRUE(same_record(current_port, PortRecord{}));
    EXPECT_EQ(current_port.dc, nullptr);
    EXPECT_EQ(screen_pixel(system->hwnd, 1, 1), 0xFF0000u);
}

// The attributes of a DC that drawing may leave changed, but the text
// colour (a port's foreground), as text.
std::string dc_state(HDC dc) {
    POINT position, brush_origin, viewport;
    GetCurrentPositionEx(dc, &position);
    GetBrushOrgEx(dc, &brush_origin);
    GetViewportOrgEx(dc, &viewport);
    char text[300];
    std::snprintf(text, sizeof text,
                  "back %06lx mode %d rop2 %d fill %d stretch %d extra %d arc %d map %d at %ld,%ld brush %p at %ld,%ld"
                  " viewport %ld,%ld",
                  GetBkColor(dc), GetBkMode(dc), GetROP2(dc), GetPolyFillMode(dc), GetStretchBltMode(dc),
                  GetTextCharacterExtra(dc), GetArcDirection(dc), GetMapMode(dc), position.x, position.y,
                  GetCurrentObject(dc, OBJ_BRUSH), brush_origin.x, brush_origin.y, viewport.x, viewport.y);
    return text;
}

// A view focused inside its system window's port draws on that DC, which
// it finds as a DC just taken, whatever the outer drawing left in it; and
// so does the outer port when it is restored.
TEST_F(WindowPorts, AViewDrawsOnItsSystemWindowsDcAsOnADcJustTaken) {
    HDC fresh = GetDC(system->hwnd);
    std::string taken = dc_state(fresh);
    ReleaseDC(system->hwnd, fresh);
    PortRecord saved_system, saved_inner;
    focus_port(system, saved_system, nullptr);
    HDC dc = current_port.dc;
    auto spoil = [](HDC d) {
        SetBkColor(d, RGB(255, 0, 0));
        SetBkMode(d, TRANSPARENT);
        SetROP2(d, R2_XORPEN);
        SetPolyFillMode(d, WINDING);
        SetStretchBltMode(d, COLORONCOLOR);
        SetTextCharacterExtra(d, 3);
        SetArcDirection(d, AD_CLOCKWISE);
        SetBrushOrgEx(d, 3, 4, nullptr);
        MoveToEx(d, 30, 30, nullptr);
        SelectObject(d, GetStockObject(GRAY_BRUSH));
    };
    spoil(dc);
    focus_port(inner, saved_inner, nullptr);
    EXPECT_EQ(current_port.dc, dc);
    EXPECT_EQ(current_port.owns_dc, 0);
    EXPECT_EQ(dc_state(dc), taken);
    LOGPEN pen{};
    GetObjectA(GetCurrentObject(dc, OBJ_PEN), sizeof pen, &pen);
    EXPECT_EQ(pen.lopnColor, rgb_color_to_colorref(inner->fore_color));
    EXPECT_EQ(pen.lopnWidth.x, inner->pen.lopnWidth.x);
    spoil(dc);
    restore_port(inner, saved_inner);
    EXPECT_EQ(current_port.dc, dc);
    EXPECT_EQ(dc_state(dc), taken);
    // The inner port drew at its own origin, the outer draws at its own.
    system->PaintRect(RECT{0, 0, 2, 2});
    restore_port(system, saved_system);
    EXPECT_EQ(screen_pixel(system->hwnd, 0, 0), BLACK);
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
