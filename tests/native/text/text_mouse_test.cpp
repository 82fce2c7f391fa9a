// The mouse in a text view through the window procedure: presses, drags
// and releases posted to the view's native window and pumped, the image's
// handlers calling the text's own mouse-down, mouse-drag and mouse-up; the
// Shift key held as the thread's key state; a font menu's entry.
#include <gtest/gtest.h>

#include <string>

#include "core/eval.h"
#include "graphics/current_port.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/text/text_fixture.h"
#include "tests/support/ui/input_fixture.h"
#include "tests/support/ui/menu_forms.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/text_attributes.h"
#include "text/text_buffer.h"
#include "text/text_selection.h"
#include "ui/controls/menu_command_ids.h"
#include "ui/controls/menu_object.h"
#include "ui/events/event_pump.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/window_tree.h"

namespace tolvar::test {
namespace {

// The key state as InputTest sets it.
struct Keys : InputTest {
    using InputTest::hold_keys;
};

// The image's side of the mouse: each message noted, the text's own
// operations called; a drag starts at once and never moves the window.
const char* const mouse_handlers =
    "(rtext (define (enter-mouse) nil) (define (exit-mouse) nil) (define (activate-cursor _x _y) nil)"
    " (define (mouse-move-system _x _y) nil) (define (ready-mouse-drag? _x _y) t) (define (get-draggable? _x _y) nil)"
    " (define (mouse-down-system _x _y) (mouse-down _x _y)) (define (mouse-drag-system _x _y _dx _dy) (mouse-drag _x _y))"
    " (define (mouse-up-system _x _y) (mouse-up _x _y))"
    " (define (line-width) 9) (define (scroll-window _h _v . _f) (tnote 'scroll-window _h _v) (scroll _h _v t)))";

class TextMouse : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        eval_text(mouse_handlers);
        Keys::hold_keys({});
        SetCursorPos(1000, 700);
        open_text_tree();
        t = open_text("t");
        sys->active = t->active = 1;
        set_text(*t, "alpha beta gamma\rdelta epsilon");
        pump();
        sends();
    }
    void TearDown() override {
        Keys::hold_keys({});
        TextTest::TearDown();
    }
    // A point inside the character at the offset (in the view's
    // coordinates), nearer to its left edge.
    POINT at_offset(int32_t offset) {
        TextPlace p = text_place_of_offset(*t, offset);
        POINT q = text_line_column_to_point(*t, p.line, p.column, LINE_TOP);
        return POINT{q.x + 1, q.y + 2};
    }
    void press(POINT p, UINT message = WM_LBUTTONDOWN) {
        Keys::hold_keys(shift ? std::initializer_list<int>{VK_LBUTTON, VK_SHIFT} : std::initializer_list<int>{VK_LBUTTON});
        post_and_pump(t->hwnd, message, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    void drag(POINT p) { post_and_pump(t->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void release(POINT p) {
        Keys::hold_keys(shift ? std::initializer_list<int>{VK_SHIFT} : std::initializer_list<int>{});
        post_and_pump(t->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    std::string selection() {
        return t->sel_start.offset < 0 ? "caret " + std::to_string(t->insertion.offset)
                                       : std::to_string(t->sel_start.offset) + " " + std::to_string(t->sel_end.offset);
    }

    TextObject* t = nullptr;
    bool shift = false;
};

TEST_F(TextMouse, AClickLeavesACaretAndTheReleaseSendsSelect) {
    press(at_offset(3));
    EXPECT_EQ(get_focus_window(), t);
    EXPECT_EQ(selection(), "3 3");
    EXPECT_EQ(t->tracking, 1);
    release(at_offset(3));
    EXPECT_EQ(selection(), "caret 3");
    EXPECT_EQ(t->tracking, 0);
    EXPECT_EQ(sends(), "((select))");
    ASSERT_TRUE(t->caret_created);
    POINT caret;
    GetCaretPos(&caret);
    EXPECT_EQ(caret.x, text_line_column_to_point(*t, 0, 3, LINE_TOP).x);
}

// The selection always runs from where the press was to the mouse.
TEST_F(TextMouse, DraggingAcrossThePressSwapsTheEnds) {
    press(at_offset(6));
    for (auto [to, expected] : {std::pair{10, "6 10"}, {2, "2 6"}, {8, "6 8"}, {20, "6 20"}, {6, "6 6"}, {4, "4 6"}}) {
        drag(at_offset(to));
        EXPECT_EQ(selection(), expected) << to;
    }
    release(at_offset(4));
    EXPECT_EQ(selection(), "4 6");
    EXPECT_EQ(sends(), "((select))");
    EXPECT_FALSE(t->caret_created);
}

TEST_F(TextMouse, ADoubleClickSelectsTheWord) {
    press(at_offset(8));
    release(at_offset(8));
    press(at_offset(8), WM_LBUTTONDBLCLK);
    release(at_offset(8));
    EXPECT_EQ(selection(), "6 10");
    // Between two characters that are no letters: the one after.
    set_text(*t, "a  b");
    press(at_offset(2));
    release(at_offset(2));
    press(at_offset(2), WM_LBUTTONDBLCLK);
    EXPECT_EQ(selection(), "2 3");
}

// With Shift a press after the selection extends it forward, one before
// it backward; the end the press moved is the one a drag moves.
TEST_F(TextMouse, ShiftExtendsTheSelectionEitherWay) {
    text_set_selection(*t, 6, 10);
    shift = true;
    press(at_offset(13));
    EXPECT_EQ(selection(), "6 13");
    release(at_offset(13));
    press(at_offset(2));
    EXPECT_EQ(selection(), "2 13");
    drag(at_offset(4));
    EXPECT_EQ(selection(), "4 13");
    drag(at_offset(15));
    EXPECT_EQ(selection(), "13 15");
    release(at_offset(15));
    EXPECT_EQ(selection(), "13 15");
    // Shift without a selection extends from the caret.
    text_set_selection(*t, 5, 5);
    press(at_offset(9));
    EXPECT_EQ(selection(), "5 9");
    release(at_offset(9));
}

// Below the view the drag scrolls a line (the object's line-height) at a
// time, each scroll bringing a synthetic move that scrolls again.
TEST_F(TextMouse, DraggingBelowTheViewScrollsByLines) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line\r";
    set_text(*t, text);
    press(at_offset(1));
    sends();
    POINT below{5, t->view_rect.bottom + 20};
    POINT screen = below;
    ClientToScreen(t->hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
    drag(below);
    process_events(0xFFFF);
    // One line a move until the end: the last scroll changes nothing, and
    // no move comes back.
    EXPECT_EQ(t->scroll_v, t->text_height);
    std::string log = sends(), one = "(scroll-window 0 12)";
    int moves = (t->text_height + 11) / 12 + 1;
    std::string expected;
    for (int i = 0; i < moves; ++i) expected += (i ? " " : "") + one;
    EXPECT_EQ(log, "(" + expected + ")");
    // The selection follows the mouse past the last line.
    EXPECT_EQ(t->sel_start.offset, 1);
    EXPECT_EQ(t->sel_end.offset, t->length);
    SetCursorPos(1000, 700);
    release(below);
    // Within the view nothing scrolls.
    sends();
    press(at_offset(t->lines[t->sel_end.line].start));
    drag(POINT{5, t->view_rect.top + 20});
    EXPECT_EQ(sends(), "()");
    release(POINT{5, t->view_rect.top + 20});
}

TEST_F(TextMouse, AViewItsOwnSelectDestroysStopsThere) {
    eval_text("(rtext (define (select _x) (destroy)))");
    press(at_offset(2));
    drag(at_offset(5));
    release(at_offset(5));
    EXPECT_FALSE(window_alive(t) && text_has_storage(*t));
}

// The entry of a font menu names its face to the focus window: without a
// selection the next characters typed take it, with one the selection.
TEST_F(TextMouse, AFontMenuEntryChangesTheFace) {
    define_menu_forms();
    eval_text("(define Fonts '(\"Arial\" \"Courier New\"))");
    eval_text("(define root-menu (menu 'root nil))");
    eval_text("(define bar (menu 'bar root-menu))");
    eval_text("(define fonts (menu 'fonts bar :title \"Font\" :font? t))");
    uint32_t first_id = next_menu_command_id;
    eval_text("(send fonts add-font-items)");
    set_focus_window(t);
    text_set_selection(*t, 2, 2);
    PostMessageA(static_cast<HWND>(frame), WM_COMMAND, MAKEWPARAM(first_id + 1, 0), 0);
    process_all_events();
    EXPECT_EQ(printed(text_attribute_values(*t, TextAttribute::FACE, nil, nil)), "(\"Courier New\")");
    EXPECT_EQ(printed(text_attribute_values(*t, TextAttribute::FACE, make_fixnum(0), make_fixnum(5))), "(\"Arial\")");
    text_set_selection(*t, 0, 5);
    PostMessageA(static_cast<HWND>(frame), WM_COMMAND, MAKEWPARAM(first_id + 1, 0), 0);
    process_all_events();
    EXPECT_EQ(printed(text_attribute_values(*t, TextAttribute::FACE, make_fixnum(0), make_fixnum(6))),
              "(\"Arial\" \"Courier New\")");
    EXPECT_EQ(sends(), "((adjust-scroll) (set-dirty))");
    EXPECT_EQ(broken_invariants(*t), "");
    root_menu = menu_bar = nullptr;
}

}  // namespace
}  // namespace tolvar::test
