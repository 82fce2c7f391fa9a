// A table under real mouse and key messages: presses, drags and releases
// posted to its native window with Shift and Control held as a real chord
// leaves them, characters typed to the focus window, the millisecond count
// from the tick seam. The log holds what the table sends: the marks it
// shows (show-cell-selection), the header clicks, select after a key.
#include <cstring>
#include <string>

#include "core/eval.h"
#include "core/seams.h"
#include "graphics/current_port.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/table_fixture.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

uint32_t clock_ms = 100000;
uint32_t test_clock() { return clock_ms; }

// The table "t" at (10, 10) of the system window, 180 x 80, rows 20 high.
class TableInput : public TableTest {
protected:
    TableObject* open(const std::string& properties) {
        open_shown_tree();
        return open_table("t", "s", ":position '(10 . 10) :size '(80 . 180) " + properties);
    }
    std::string selection() { return printed(tell_table("t", "get-selection")); }
    // The middle of row r (of column c, 40 wide).
    static int row_y(int r) { return 20 * r + 10; }
    static int column_x(int c) { return 40 * c + 20; }
};

const char* const ROWS = ":cell-size '(20 . 0) :content '(\"a\" \"b\" \"c\")";
const char* const GRID = ":table? t :cell-size '(20 . 40) :content '((1 2 3) (4 5 6) (7 8 9))";

}  // namespace

TEST_F(TableInput, ASingleSelectionMovesItsMarkAndAClickBelowTheRowsClearsIt) {
    TableObject* t = open(ROWS);
    click(t, 30, row_y(1));
    EXPECT_EQ(events(), "((show-cell-selection t 0 1 t))");
    click(t, 30, row_y(2));
    EXPECT_EQ(events(), "((show-cell-selection t 0 1 ()) (show-cell-selection t 0 2 t))");
    EXPECT_EQ(selection(), "(2)");
    click(t, 30, 70);
    EXPECT_EQ(events(), "((show-cell-selection t 0 2 ()))");
    EXPECT_EQ(selection(), "()");
    // Kept with select-outside?.
    tell_table("t", "set-selection 0");
    t->select_outside = 1;
    events();
    click(t, 30, 70);
    EXPECT_EQ(events(), "()");
    EXPECT_EQ(selection(), "(0)");
}

TEST_F(TableInput, AMultiSelectClickTogglesAndAControlClickSelectsAlone) {
    TableObject* t = open(std::string(ROWS) + " :multi-select? t");
    click(t, 30, row_y(0));
    click(t, 30, row_y(2));
    EXPECT_EQ(selection(), "(0 2)");
    click(t, 30, row_y(0));
    EXPECT_EQ(selection(), "(2)");
    hold_keys({VK_CONTROL});
    click(t, 30, row_y(1));
    EXPECT_EQ(selection(), "(1)");
    EXPECT_EQ(printed(tell_table("t", "get-modifiers?")), "t");
}

TEST_F(TableInput, AModifiersTableAddsWithControlAndSelectsAloneWithout) {
    TableObject* t = open(std::string(ROWS) + " :modifiers? t");
    click(t, 30, row_y(0));
    click(t, 30, row_y(2));
    EXPECT_EQ(selection(), "(2)");
    hold_keys({VK_CONTROL});
    click(t, 30, row_y(0));
    EXPECT_EQ(selection(), "(0 2)");
}

TEST_F(TableInput, AShiftClickMarksTheRangeFromTheCurrentCellAndASecondOneReplacesIt) {
    TableObject* t = open(":cell-size '(15 . 0) :content '(a b c d e) :modifiers? t");
    click(t, 30, 15 * 1 + 7);
    hold_keys({VK_SHIFT});
    click(t, 30, 15 * 3 + 7);
    EXPECT_EQ(selection(), "(1 2 3)");
    click(t, 30, 15 * 0 + 7);
    EXPECT_EQ(selection(), "(0 1)");
    // A plain click clears the pending marks.
    hold_keys({});
    click(t, 30, 15 * 4 + 7);
    EXPECT_EQ(selection(), "(4)");
}

TEST_F(TableInput, TheDragOfAnAdditiveClickSelectsOrDeselectsAsTheClickDid) {
    TableObject* t = open(":cell-size '(15 . 0) :content '(a b c d e) :multi-select? t");
    press(t, 30, 15 + 7);
    drag(t, 30, 15 + 8);
    drag(t, 30, 30 + 7);
    drag(t, 30, 45 + 7);
    release(t, 30, 45 + 7);
    EXPECT_EQ(selection(), "(1 2 3)");
    press(t, 30, 30 + 7);
    drag(t, 30, 30 + 8);
    drag(t, 30, 45 + 7);
    release(t, 30, 45 + 7);
    EXPECT_EQ(selection(), "(1)");
    // With draggable cells the press selects and the drag leaves the rest.
    eval_text("((window-named 't test-kept-windows) (set! draggable-cells? t))");
    press(t, 30, 7);
    drag(t, 30, 8);
    drag(t, 30, 60 + 7);
    release(t, 30, 60 + 7);
    EXPECT_EQ(selection(), "(0 1)");
}

TEST_F(TableInput, ARowSelectionShowsTheWholeVisibleRow) {
    TableObject* t = open(std::string(GRID) + " :select-row? t");
    click(t, column_x(1), row_y(1));
    EXPECT_EQ(events(), "((show-cell-selection t 0 1 t) (show-cell-selection t 1 1 t) (show-cell-selection t 2 1 t))");
    EXPECT_EQ(selection(), "((1 . 1))");
}

TEST_F(TableInput, TheHeaderClicksAreSentAsTheyFall) {
    TableObject* t = open(GRID);
    // The left edge is column -1, the top edge row -1; the corner is both,
    // which sends select-row with -1.
    click(t, 0, row_y(1));
    click(t, column_x(2), 0);
    click(t, 0, 0);
    EXPECT_EQ(events(), "((select-row t 1) (select-column t 2) (select-row t -1))");
    EXPECT_EQ(selection(), "()");
}

TEST_F(TableInput, AColumnResizeMovesTheNearestBoundaryAndTakesItsLinesAway) {
    TableObject* t = open(GRID);
    tell_table("t", "set-sizeable-columns t");
    pump_paints();
    POINT at{0, 0};
    MapWindowPoints(t->hwnd, sys->hwnd, &at, 1);
    uint32_t before_limit = screen_pixel(sys->hwnd, at.x + 40, at.y + 30);
    uint32_t before_line = screen_pixel(sys->hwnd, at.x + 100, at.y + 30);
    // The boundary nearest x 78 is column 1's right edge (80): column 1
    // from 40, its left edge the limit.
    press(t, 78, 0);
    drag(t, 90, 0);
    drag(t, 100, 3);
    EXPECT_NE(screen_pixel(sys->hwnd, at.x + 40, at.y + 30), before_limit);
    EXPECT_NE(screen_pixel(sys->hwnd, at.x + 100, at.y + 30), before_line);
    // Released by the method, so that nothing is painted before the look.
    tell_table("t", "mouse-up 100 3");
    EXPECT_EQ(screen_pixel(sys->hwnd, at.x + 40, at.y + 30), before_limit);
    EXPECT_EQ(screen_pixel(sys->hwnd, at.x + 100, at.y + 30), before_line);
    release(t, 100, 3);
    EXPECT_EQ(printed(tell_table("t", "get-column-widths")), "(40 60 40)");
    // Past the left limit the width is 0.
    press(t, 121, 0);
    drag(t, 20, 0);
    release(t, 20, 0);
    EXPECT_EQ(printed(tell_table("t", "get-column-widths")), "(40 60 0)");
}

TEST_F(TableInput, KeysTypedWithinASecondFindTheFirstRowAtOrAfterTheirPrefix) {
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, test_clock);
    TableObject* t = open(":cell-size '(15 . 0) :content '(\"apple\" \"Banana\" \"berry\" \"cherry\" \"date\")");
    set_focus_window(t);
    events();
    type(t, 'b');
    EXPECT_EQ(selection(), "(1)");
    clock_ms += 1000;
    type(t, 'e');
    EXPECT_EQ(selection(), "(2)");
    clock_ms += 1001;
    type(t, 'c');
    EXPECT_EQ(selection(), "(3)");
    // Past every row: the last.
    clock_ms += 2000;
    type(t, 'z');
    EXPECT_EQ(selection(), "(4)");
    EXPECT_EQ(events(),
              "((show-cell-selection t 0 1 t) (select t ()) (show-cell-selection t 0 1 ()) (show-cell-selection t 0 2 t)"
              " (select t ()) (show-cell-selection t 0 2 ()) (show-cell-selection t 0 3 t) (select t ())"
              " (show-cell-selection t 0 3 ()) (show-cell-selection t 0 4 t) (select t ()))");
    // Sixteen quick keys: the sixteenth is not heard, the tick stays.
    clock_ms += 2000;
    for (int i = 0; i < 15; ++i) type(t, 'a');
    EXPECT_EQ(std::string(t->type_ahead), std::string(15, 'a'));
    uint32_t tick = t->type_ahead_tick;
    clock_ms += 10;
    type(t, 'd');
    EXPECT_EQ(std::string(t->type_ahead), std::string(15, 'a'));
    EXPECT_EQ(t->type_ahead_tick, tick);
}

TEST_F(TableInput, AThrowOutOfShowCellSelectionLeavesTheSelectionAsFarAsItGotAndThePortAsItWas) {
    TableObject* t = open(std::string(ROWS) + " :multi-select? t");
    tell_table("t", "set-selection '(0 2)");
    eval_text("((window-named 't test-kept-windows) (add-override 'show-cell-selection"
              " (lambda (_c _r _on) (if _on (throw 'out _r)))))");
    PortRecord before = current_port;
    EXPECT_EQ(printed(eval_text("(catch 'out (send (window-named 't test-kept-windows) set-selection '(1 2)))")), "1");
    EXPECT_EQ(std::memcmp(&current_port, &before, sizeof before), 0);
    EXPECT_EQ(t->font, nullptr);
    // The old marks were cleared and row 1 marked before the throw.
    EXPECT_EQ(selection(), "(1)");
}

TEST_F(TableInput, ATableItsOwnSendsDestroyStopsThere) {
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, test_clock);
    struct Case {
        const char* selector;
        bool by_key;
        const char* heard;  // the paint of what the table leaves aside
    } cases[] = {{"select", true, "((show-cell-selection t0 0 1 t) (gone))"},
                 {"show-cell-selection", false, "((gone))"},
                 {"show-cell-selection", true, "((gone))"}};
    open_shown_tree();
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "t" + std::to_string(n++);
        TableObject* t = open_table(name.c_str(), "s", ":position '(10 . 10) :size '(80 . 180) :multi-select? t " +
                                                           std::string(ROWS));
        set_focus_window(t);
        std::string table = "(window-named '" + name + " test-kept-windows)";
        eval_text(("(" + table + " (add-override '" + c.selector + " (lambda _a (note 'gone) (destroy))))").c_str());
        events();
        if (c.by_key) type(t, 'b');
        else click(t, 30, row_y(1));
        eval_text("(set! event-log (log-entries nil '(paint) event-log))");
        EXPECT_EQ(events(), c.heard) << c.selector;
        EXPECT_EQ(eval_text(("(send " + table + " object-opened?)").c_str()), nil) << c.selector;
        clock_ms += 2000;
    }
}
