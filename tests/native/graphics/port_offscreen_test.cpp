// The port record over DCs the port does not own: offscreen memory DCs and
// borrowed DCs, nested and restored.
#include "graphics/current_port.h"
#include "graphics/graphic_object.h"
#include "graphics/patterns.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// Leaves saved_fore_color out, so two records count as the same even when their saved colours
// differ; FocusWithoutDcSavesNoColour reads that field by itself.
bool same_record(const PortRecord& a, const PortRecord& b) {
    return a.port_object == b.port_object && a.print_port == b.print_port && a.drawable == b.drawable &&
           a.dc == b.dc && a.origin_h == b.origin_h && a.origin_v == b.origin_v && a.owns_dc == b.owns_dc &&
           a.dc_window == b.dc_window && a.whole_window_dc == b.whole_window_dc;
}

// The offscreens borrow the surfaces' DCs through own_dc. The surfaces are declared first so that
// they outlive the objects pointing at their DCs.
class OffscreenPorts : public ZonesTest {
protected:
    void SetUp() override {
        ZonesTest::SetUp();
        make_global_patterns();
        outer.own_dc = outer_surface.dc();
        inner.own_dc = inner_surface.dc();
        current_port = PortRecord{};
    }
    void TearDown() override {
        // The record is shared between tests and could still point at this fixture's objects,
        // which die after TearDown, so it is emptied here.
        current_port = PortRecord{};
        dispose_global_patterns();
        ZonesTest::TearDown();
    }

    DibSurface outer_surface{16, 16}, inner_surface{16, 16};
    GraphicObject outer, inner;            // the offscreens
    GraphicObject outer_view, inner_view;  // the views drawing into them
};

}  // namespace

TEST_F(OffscreenPorts, NestedFocusGivesEachRecordBack) {
    PortRecord at_start = current_port;
    PortRecord saved_outer, saved_inner;
    focus_offscreen_port(&outer, saved_outer, &outer_view);
    EXPECT_EQ(current_port.dc, outer_surface.dc());
    EXPECT_EQ(current_port.port_object, &outer_view);
    EXPECT_EQ(current_port.drawable, &outer);
    EXPECT_EQ(current_port.owns_dc, 0);
    // Taken between the two focuses, this is the state that restoring the inner one must bring
    // back.
    PortRecord focused_outer = current_port;

    focus_offscreen_port(&inner, saved_inner, &inner_view);
    EXPECT_EQ(current_port.dc, inner_surface.dc());
    inner_view.PaintRect(RECT{0, 0, 4, 4});
    // Restores run in reverse order of the focuses: saved_inner holds the outer focus, saved_outer
    // the empty record from SetUp.
    restore_port(&inner, saved_inner);
    EXPECT_TRUE(same_record(current_port, focused_outer));
    outer_view.PaintRect(RECT{0, 0, 2, 2});
    restore_port(&outer, saved_outer);
    EXPECT_TRUE(same_record(current_port, at_start));

    // Right and bottom edges are exclusive, so (3, 3) is the last pixel of the 4 x 4 rect. White
    // at that place in the outer surface shows that the inner paint did not land there, since the
    // outer paint covers only 2 x 2.
    EXPECT_EQ(inner_surface.pixel(3, 3), BLACK);
    EXPECT_EQ(outer_surface.pixel(1, 1), BLACK);
    EXPECT_EQ(outer_surface.pixel(3, 3), WHITE);
}

TEST_F(OffscreenPorts, TheObjectLeftTakesTheOuterForegroundColour) {
    PortRecord saved_outer, saved_inner;
    focus_offscreen_port(&outer, saved_outer, &outer_view);
    outer_view.RGBForeColor(RGBColor{0xFFFF, 0, 0});
    focus_offscreen_port(&inner, saved_inner, &inner_view);
    inner_view.RGBForeColor(RGBColor{0, 0, 0xFFFF});
    inner_view.PaintRect(RECT{0, 0, 4, 4});
    restore_port(&inner, saved_inner);
    // What the focus made current, here the offscreen.
    EXPECT_EQ(inner.fore_color, (RGBColor{0xFFFF, 0, 0}));
    // The view keeps its own blue; the red went to the offscreen, the drawable of the inner focus.
    EXPECT_EQ(inner_view.fore_color, (RGBColor{0, 0, 0xFFFF}));
    // The restored DC draws in that colour again.
    outer_view.PaintRect(RECT{0, 0, 4, 4});
    restore_port(&outer, saved_outer);
    EXPECT_EQ(inner_surface.pixel(1, 1), 0x0000FFu);
    EXPECT_EQ(outer_surface.pixel(1, 1), 0xFF0000u);
}

TEST_F(OffscreenPorts, FocusWithoutDcSavesNoColour) {
    current_port.port_object = &outer_view;
    // With dc null there is no DC colour to save, so 1, 2, 3 must come through; 9, 9, 9 in the
    // saved record would mean the view's colour had been taken.
    current_port.saved_fore_color = RGBColor{1, 2, 3};
    outer_view.fore_color = RGBColor{9, 9, 9};
    PortRecord saved;
    focus_offscreen_port(&inner, saved, nullptr);
    EXPECT_EQ(saved.saved_fore_color, (RGBColor{1, 2, 3}));
    EXPECT_EQ(current_port.port_object, nullptr);
    restore_port(&inner, saved);
    EXPECT_EQ(current_port.port_object, &outer_view);
    EXPECT_EQ(current_port.dc, nullptr);
}

TEST_F(OffscreenPorts, PortOnABorrowedDcPutsTheRecordBack) {
    PortRecord saved;
    focus_offscreen_port(&outer, saved, &outer_view);
    PortRecord before = current_port;
    {
        // The block ends the port's life, and its destructor must put the outer focus back before
        // the comparison that follows.
        PortOnDc port(&inner_view, inner_surface.dc());
        EXPECT_EQ(current_port.dc, inner_surface.dc());
        EXPECT_EQ(current_port.owns_dc, 0);
        inner_view.PaintRect(RECT{0, 0, 3, 3});
    }
    EXPECT_TRUE(same_record(current_port, before));
    restore_port(&outer, saved);
    EXPECT_EQ(inner_surface.pixel(2, 2), BLACK);
    // Nothing the port did not take is ever given back.
    EXPECT_NE(GetObjectType(inner_surface.dc()), 0u);
}
