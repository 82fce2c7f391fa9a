// Opening windows through the language: the four kinds with their native
// windows and links, the placement of system windows, zoom, the start-up
// flag of the first blotter, the refusals, and the trees as roots of the
// collector.
#include <algorithm>
#include <string>
#include <vector>

#include "core/collector.h"
#include "core/eval.h"
#include "core/host.h"
#include "library/native_links.h"
#include "library/native_objects.h"
#include "tests/support/forms.h"
#include "tests/support/freed_storage.h"
#include "tests/support/ui/recorder_fixture.h"
#include "ui/events/frame_window.h"
#include "ui/window/window_object.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class WindowOpening : public RecorderTest {};

std::string class_of(HWND hwnd) {
    char name[64] = "";
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

POINT client_origin_in(HWND hwnd, HWND in) {
    POINT p{0, 0};
    MapWindowPoints(hwnd, in, &p, 1);
    return p;
}

RECT client_rect(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

}  // namespace

TEST_F(WindowOpening, EachKindWithItsNativeWindowAndLinks) {
    open_tree();
    WindowObject* v = open("v", "s", ":size '(10 . 20) :position '(5 . 6)");
    WindowObject* v2 = open("v2", "s");

    EXPECT_EQ(root_window, root);
    EXPECT_EQ(root->hwnd, client);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->system_window, root);
    EXPECT_EQ(root->first_child, blotter);

    EXPECT_EQ(blotter_window, blotter);
    EXPECT_EQ(blotter->parent, root);
    EXPECT_EQ(blotter->system_window, root);
    EXPECT_EQ(class_of(blotter->hwnd), "TolvarFrameClass");
    EXPECT_EQ(GetParent(blotter->hwnd), client);
    EXPECT_EQ(GetWindowLongA(blotter->hwnd, GWL_STYLE) & (WS_CAPTION | WS_VISIBLE), 0);

    EXPECT_EQ(sys->parent, blotter);
    EXPECT_EQ(sys->system_window, sys);
    EXPECT_EQ(sys->erase, 1);  // whatever erase? says
    EXPECT_EQ(class_of(sys->hwnd), "TolvarWndClass");
    EXPECT_EQ(GetParent(sys->hwnd), client);
    EXPECT_EQ(blotter->first_child, sys);

    // The newest view is the front child.
    EXPECT_EQ(sys->first_child, v2);
    EXPECT_EQ(v2->next_sibling, v);
    EXPECT_EQ(v->next_sibling, nullptr);
    EXPECT_EQ(v->system_window, sys);
    EXPECT_EQ(GetParent(v->hwnd), sys->hwnd);
    EXPECT_EQ(class_of(v->hwnd), "TolvarWndClass");
    POINT at = client_origin_in(v->hwnd, sys->hwnd);
    EXPECT_EQ(at.x, 6);
    EXPECT_EQ(at.y, 5);
    EXPECT_EQ(client_rect(v->hwnd).right, 20);
    EXPECT_EQ(client_rect(v->hwnd).bottom, 10);
    EXPECT_EQ(v->bounds.right, 20);
    EXPECT_EQ(v->frame_rect.bottom, 10);
    EXPECT_EQ(v->virtual_rect.right, 20);

    for (WindowObject* w : {root, blotter, sys, v, v2}) EXPECT_EQ(window_object_of_hwnd(w->hwnd), w);
}

TEST_F(WindowOpening, ASystemWindowHasExactlyTheAskedClientArea) {
    root = open("root", "nil");
    blotter = open("blotter", "root", ":position '(4 . 3)");
    for (const char* type : {"0", "1", "2", "5", "7"}) {
        std::string settings = std::string(":type ") + type + " :size '(77 . 133) :position '(9 . 21)";
        WindowObject* s = open("s", "blotter", settings);
        RECT c = client_rect(s->hwnd);
        EXPECT_EQ(c.right, 133) << type;
        EXPECT_EQ(c.bottom, 77) << type;
        POINT in_blotter = client_origin_in(s->hwnd, blotter->hwnd);
        EXPECT_EQ(in_blotter.x, 21) << type;
        EXPECT_EQ(in_blotter.y, 9) << type;
    }
    // A floating window of type 0 has a caption and no thick frame.
    WindowObject* windoid = open("f", "blotter", ":floating? t");
    LONG style = GetWindowLongA(windoid->hwnd, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(style & WS_THICKFRAME, 0);
    EXPECT_EQ(windoid->floating, 1);
}

TEST_F(WindowOpening, AZoomedSystemWindowZoomsItsViews) {
    root = open("root", "nil");
    blotter = open("blotter", "root", ":position '(0 . 0)");
    WindowObject* s = open("s", "blotter", ":zoom-factor 2 :size '(50 . 60) :position '(7 . 8)");
    WindowObject* v = open("v", "s", ":size '(20 . 10) :position '(5 . 5) :zoom-factor 3");
    EXPECT_EQ(s->zoom_factor, 2);
    EXPECT_EQ(client_rect(s->hwnd).right, 120);
    EXPECT_EQ(client_rect(s->hwnd).bottom, 100);
    POINT s_at = client_origin_in(s->hwnd, blotter->hwnd);
    EXPECT_EQ(s_at.x, 8);
    EXPECT_EQ(s_at.y, 7);
    EXPECT_EQ(v->zoom_factor, 2);
    EXPECT_EQ(client_rect(v->hwnd).right, 20);
    EXPECT_EQ(client_rect(v->hwnd).bottom, 40);
    POINT v_at = client_origin_in(v->hwnd, s->hwnd);
    EXPECT_EQ(v_at.x, 10);
    EXPECT_EQ(v_at.y, 10);
}

TEST_F(WindowOpening, OnlyTheFirstBlotterTakesTheStartUpFlag) {
    black_client_until_first_window = true;
    root = open("root", "nil");
    WindowObject* first = open("b1", "root");
    EXPECT_EQ(first->visible, 1);
    EXPECT_FALSE(black_client_until_first_window);
    WindowObject* second = open("b2", "root");
    EXPECT_EQ(second->visible, 0);
    EXPECT_EQ(blotter_window, second);
    EXPECT_EQ(root->first_child, second);
    EXPECT_EQ(second->next_sibling, first);
}

TEST_F(WindowOpening, OpeningAWindowTwiceIsRefused) {
    open_tree();
    WindowObject* v = open("v", "s");
    set_symbol_global_value(sym("again"), v->language_object);
    set_symbol_global_value(sym("top"), root->language_object);
    expect_error(2, v->language_object, [] { eval_text("(send again open)"); });
    expect_error(2, root->language_object, [] { eval_text("(send top open)"); });
    EXPECT_EQ(sys->first_child, v);
    EXPECT_EQ(v->next_sibling, nullptr);
    EXPECT_EQ(root->first_child, blotter);
    collect_garbage(0);
}

TEST_F(WindowOpening, AParentThatIsNoOpenedWindowIsRefusedBeforeAnythingIsLinked) {
    open_tree();
    expect_error(2, make_fixnum(5), [&] { open("v", "nil", "", "(set! parent 5)"); });
    Value unopened = eval_text("(make-instance rec)");
    set_symbol_global_value(sym("unopened"), unopened);
    expect_error(2, unopened, [&] { open("v", "nil", "", "(set! parent unopened)"); });
    EXPECT_EQ(sys->first_child, nullptr);
    EXPECT_EQ(root_window, root);
}

TEST_F(WindowOpening, AWindowWhoseNativeWindowCannotBeMadeStaysOutOfTheTree) {
    open_tree();
    // No MDI client to make a blotter in.
    void* saved = mdi_client_window;
    mdi_client_window = nullptr;
    black_client_until_first_window = true;
    expect_error(9, nil, [&] { open("b2", "root"); });
    mdi_client_window = saved;
    EXPECT_EQ(blotter_window, blotter);
    EXPECT_EQ(root->first_child, blotter);
    EXPECT_EQ(blotter->next_sibling, nullptr);
    EXPECT_TRUE(black_client_until_first_window);
    black_client_until_first_window = false;
    // A view under a window that has no native window.
    WindowObject* v = open("v", "s");
    HWND h = v->hwnd;
    v->hwnd = nullptr;
    expect_error(9, nil, [&] { open("vv", "v"); });
    v->hwnd = h;
    EXPECT_EQ(v->first_child, nullptr);
    // The refused window is unopened, as before: it can be opened again.
    Value refused = eval_text("(window-named 'vv test-kept-windows)");
    set_symbol_global_value(sym("refused"), refused);
    eval_text("(send refused open)");
    EXPECT_EQ(v->first_child, window_of(refused));
}

TEST_F(WindowOpening, SymbolicAnswersThatAreNoPointReadAsZero) {
    open_tree();
    eval_text("(define (symbolic-size _v) (if (eq? _v 'odd) 'big _v))");
    eval_text("(define (symbolic-position _v _w _h _t) (if (eq? _v 'odd) \"there\" _v))");
    WindowObject* v = open("v", "s", ":size 'odd :position 'odd");
    EXPECT_EQ(v->bounds.right, 0);
    EXPECT_EQ(v->bounds.bottom, 0);
    POINT at = client_origin_in(v->hwnd, sys->hwnd);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
}

TEST_F(WindowOpening, SlotsAsOpenReadsThem) {
    open_tree();
    eval_text("(define (symbolic-color _v) (if (eq? _v 'red) '(65535 0 0) _v))");
    WindowObject* v = open("v", "s",
                           ":color 'red :frame? t :transfer-mode 8 :virtual-rect '(0 0 500 400)"
                           " :can-double-click? nil :font '(3 9 1)",
                           "(set! transparent? t) (set! closed-zone? nil)");
    EXPECT_EQ(v->color, (RGBColor{65535, 0, 0}));
    // The reference slot holds the colour as the image wrote it.
    set_symbol_global_value(sym("vv"), v->language_object);
    EXPECT_EQ(eval_text("(vv color-ref)"), sym("red"));
    EXPECT_EQ(v->frame, 1);
    EXPECT_EQ(v->transfer_mode, 8u);
    EXPECT_EQ(v->virtual_rect.right, 500);
    EXPECT_EQ(v->can_double_click, 0);
    EXPECT_EQ(v->transparent, 1);
    EXPECT_EQ(v->close_flag, 0);
    EXPECT_STREQ(v->window_font.face, "MS Sans Serif");
    EXPECT_EQ(v->window_font.size, 9);
    EXPECT_EQ(v->was_visible, 1);
    EXPECT_EQ(v->visible, 0);
    EXPECT_EQ(v->offscreen_level, 1);
    expect_error(2, [&] { open("w", "s", ":transfer-mode 'copy"); });
}

TEST_F(WindowOpening, WindowsFoundByName) {
    open_tree();
    WindowObject* v = open("v", "s");
    WindowObject* inner = open("inner", "v");
    EXPECT_EQ(window_named(sys, nil), sys);
    EXPECT_EQ(window_named(sys, sym("v")), v);
    EXPECT_EQ(window_named(blotter, eval_text("'(s v inner)")), inner);
    EXPECT_EQ(window_named(sys, eval_text("'(v inner)")), inner);
    EXPECT_EQ(window_named(sys, sym("none")), nullptr);
    EXPECT_EQ(window_named(sys, eval_text("'(none inner)")), nullptr);
    EXPECT_EQ(window_named(sys, eval_text("\"v\"")), nullptr);
    EXPECT_TRUE(window_tree_contains(blotter, inner));
    EXPECT_FALSE(window_tree_contains(v, sys));
}

TEST_F(WindowOpening, ASecondRootKeepsTheFirstTreeAlive) {
    open_tree();
    WindowObject* v = open("v", "s");
    // Nothing but the tree holds them now.
    eval_text("(set! test-kept-windows nil)");
    {
        FreedStorage freed;
        WindowObject* second_root = open("root2", "nil");
        EXPECT_EQ(root_window, second_root);
        blotter_window = nullptr;
        scrub_stack();
        collect_garbage(0);
        for (WindowObject* w : {root, blotter, sys, v}) EXPECT_FALSE(freed.has(w));
    }
    EXPECT_EQ(object_to_cpp_object(v->language_object), v);
    // The fixture's clean-up needs them.
    for (WindowObject* w : {root, blotter, sys, v}) {
        set_symbol_global_value(sym("test-kept-windows"),
                                cons(w->language_object, symbol_global_value(sym("test-kept-windows"))));
    }
}
