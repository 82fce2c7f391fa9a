// dissolve and quick-dissolve on a real window: the rect brought over in
// 5 x 5 cells, those that reach past it clipped, read in the offscreen's
// coordinates for a view that draws into another window's offscreen; the
// port's clip and the cursor as they were. The cursor is hidden meanwhile:
// the test runs alone.
#include "core/symbols.h"
#include "graphics/clipping.h"
#include "graphics/current_port.h"
#include "tests/support/forms.h"
#include "tests/support/ui/effects_fixture.h"
#include "ui/window/window_port.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class Dissolve : public EffectsTest {};

}  // namespace

TEST_F(Dissolve, BringsOverExactlyTheRectFromTheNewPicture) {
    struct Case {
        const char* call;
        RECT area;
    } cases[] = {
        // Three by three cells, the last column and row clipped.
        {"(send s dissolve '(0 0 10 10))", {0, 0, 10, 10}},
        {"(send s quick-dissolve '(33 41 120 97))", {33, 41, 120, 97}},
        {"(send s dissolve '(150 100 400 400))", {150, 100, SCREEN_WIDTH, SCREEN_HEIGHT}},
        {"(send s dissolve nil)", {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        show_old();
        HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
        SetCursor(arrow);
        {
            WindowFocus focus(system);
            eval_text(c.call);
        }
        ScreenModel model;
        model.copy(c.area);
        EXPECT_EQ(screen_difference(model), "");
        EXPECT_EQ(GetCursor(), arrow);
    }
}

TEST_F(Dissolve, AViewDrawingIntoItsSystemWindowsOffscreenTakesItsOwnPlaceThere) {
    {
        WindowFocus focus(view);
        eval_text("(send v dissolve '(0 0 23 17))");
    }
    // The view lies at (40, 20) in the system window and in its offscreen.
    ScreenModel model;
    model.copy(RECT{40, 20, 63, 37});
    EXPECT_EQ(screen_difference(model), "");
}

TEST_F(Dissolve, ThePortsClipNarrowsItAndIsBackAfter) {
    WindowFocus focus(system);
    ClipRect(RECT{0, 0, 7, 12});
    eval_text("(send s dissolve '(0 0 10 10))");
    ScreenModel model;
    model.copy(RECT{0, 0, 7, 10});
    EXPECT_EQ(screen_difference(model), "");
    RECT box;
    EXPECT_EQ(GetClipBox(current_port.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 7);
    EXPECT_EQ(box.bottom, 12);
    // Without a clip before, none after.
    SelectClipRgn(current_port.dc, nullptr);
    eval_text("(send s dissolve '(0 0 10 10))");
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(current_port.dc, clip), 0);
    DeleteObject(clip);
}
