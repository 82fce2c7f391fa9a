// The watch cursor through the frame window: the message the first watch
// of a busy stretch posts comes back as the arrow when the pump next runs,
// and arms the watch for the next stretch.
#include "core/eval.h"
#include "graphics/cursors.h"
#include "graphics/private_messages.h"
#include "tests/support/forms.h"
#include "tests/support/ui/window_tree_fixture.h"
#include "ui/events/event_pump.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class WatchCursor : public WindowTreeTest {};

int restoring_messages(HWND frame) {
    int n = 0;
    MSG m;
    while (PeekMessageA(&m, frame, WM_RESTORE_CURSOR, WM_RESTORE_CURSOR, PM_REMOVE)) {
        ++n;
        DispatchMessageA(&m);
    }
    return n;
}

}  // namespace

TEST_F(WatchCursor, ThePumpPutsTheArrowBack) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW), watch = LoadCursorA(nullptr, IDC_WAIT);
    for (int stretch = 0; stretch < 2; ++stretch) {
        eval_text("(show-watch)");
        eval_text("(show-watch)");
        EXPECT_EQ(GetCursor(), watch);
        process_all_events();
        EXPECT_EQ(GetCursor(), arrow) << "stretch " << stretch;
    }
    // Each stretch posted its own message, and only one.
    eval_text("(show-watch)");
    eval_text("(show-watch)");
    EXPECT_EQ(restoring_messages(frame), 1);
    EXPECT_EQ(GetCursor(), arrow);
}
