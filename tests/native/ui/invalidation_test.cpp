// Invalidation read back with GetUpdateRect, and the pending update rects
// of the offscreen chains.
#include "core/eval.h"
#include "core/symbols.h"
#include "graphics/offscreen_world.h"
#include "tests/support/forms.h"
#include "tests/support/ui/window_tree_fixture.h"
#include "ui/window/invalidation.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string text(const RECT& r) {
    return "(" + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom) + ")";
}
#define EXPECT_RECT(actual, ...) EXPECT_PRED2(same_rect, actual, (RECT{__VA_ARGS__})) << text(actual)

const RECT nothing{0, 0, 0, 0};

class Invalidation : public WindowTreeTest {
protected:
    void SetUp() override {
        WindowTreeTest::SetUp();
        make_tree();
        set_symbol_global_value(sym("v"), view->language_object);
        // The system window owns a chain of two levels that the view draws into.
        first.nested = &second;
        system->offscreen_owner = system;
        system->own_offscreen = system->drawing_offscreen = &first;
        system->last_offscreen = &second;
        view->offscreen_owner = system;
        view->drawing_offscreen = &first;
        validate_all(client);
    }
    RECT pending() { return first.update_rect; }

    OffscreenWorld first, second;
};

}  // namespace

TEST_F(Invalidation, ARectOfAViewOnTheScreenAndInTheChain) {
    eval_text("(send v inval-rect 0 0 10 10)");
    EXPECT_RECT(update_rect(system->hwnd), 40, 20, 50, 30);
    // The view's own native window stays valid: its system window paints it.
    EXPECT_RECT(update_rect(view->hwnd), 0, 0, 0, 0);
    EXPECT_RECT(first.update_rect, 40, 20, 50, 30);
    EXPECT_RECT(second.update_rect, 40, 20, 50, 30);
    eval_text("(send v inval-rect '(90 90 200 200))");  // cut to the view's visible rect
    EXPECT_RECT(first.update_rect, 40, 20, 140, 120);
    validate_all(client);
    eval_text("(send v valid-rect '(0 0 10 10))");
    EXPECT_RECT(update_rect(system->hwnd), 0, 0, 0, 0);
}

TEST_F(Invalidation, TransparentViewsInvalidateNothingOutsideEditMode) {
    view->transparent = 1;
    eval_text("(send v inval-rect 0 0 10 10)");
    eval_text("(send v inval-window nil)");
    EXPECT_RECT(update_rect(system->hwnd), 0, 0, 0, 0);
    EXPECT_RECT(pending(), 0, 0, 0, 0);
    view->edit = 1;
    eval_text("(send v inval-rect 0 0 10 10)");
    EXPECT_RECT(update_rect(system->hwnd), 40, 20, 50, 30);
    // The view's own native window stays valid: its system window paints it.
    EXPECT_RECT(update_rect(view->hwnd), 0, 0, 0, 0);
    EXPECT_RECT(pending(), 40, 20, 50, 30);
}

TEST_F(Invalidation, AHiddenViewOnlyMarksTheChain) {
    view->visible = 0;
    eval_text("(send v inval-rect 0 0 10 10)");
    EXPECT_RECT(update_rect(system->hwnd), 0, 0, 0, 0);
    EXPECT_RECT(pending(), 40, 20, 50, 30);
    // So does a view whose system window is hidden.
    view->visible = 1;
    system->visible = 0;
    first.update_rect = nothing;
    eval_text("(send v inval-window nil)");
    EXPECT_RECT(update_rect(system->hwnd), 0, 0, 0, 0);
    EXPECT_RECT(pending(), 40, 20, 140, 120);
}

TEST_F(Invalidation, InvalWindowScreenOnlyOrWithTheChain) {
    eval_text("(send v inval-window t)");
    EXPECT_RECT(update_rect(system->hwnd), 40, 20, 140, 120);
    EXPECT_RECT(pending(), 0, 0, 0, 0);
    validate_all(client);
    eval_text("(send v inval-window nil)");
    EXPECT_RECT(update_rect(system->hwnd), 40, 20, 140, 120);
    EXPECT_RECT(pending(), 40, 20, 140, 120);
    first.update_rect = second.update_rect = nothing;
    view->view_rect = RECT{5, 5, 15, 15};
    eval_text("(send v inval-view)");
    EXPECT_RECT(pending(), 45, 25, 55, 35);
}

TEST_F(Invalidation, ARectOutsideTheVisibleRectIsEmpty) {
    eval_text("(send v inval-rect 200 200 300 300)");
    EXPECT_RECT(update_rect(system->hwnd), 0, 0, 0, 0);
    EXPECT_RECT(pending(), 0, 0, 0, 0);
}

TEST_F(Invalidation, OuterOwnersTakeTheRectInTheirLastOffscreen) {
    // The view owns a chain of its own inside the system window's.
    OffscreenWorld own;
    view->offscreen_owner = view;
    view->own_offscreen = view->drawing_offscreen = view->last_offscreen = &own;
    add_to_update_rects(view, RECT{1, 2, 3, 4}, true, nullptr);
    EXPECT_RECT(own.update_rect, 1, 2, 3, 4);
    EXPECT_RECT(first.update_rect, 0, 0, 0, 0);
    EXPECT_RECT(second.update_rect, 41, 22, 43, 24);
    add_to_update_rects(view, RECT{1, 2, 3, 4}, false, nullptr);
    EXPECT_RECT(own.update_rect, 1, 2, 3, 4);
}

TEST_F(Invalidation, TheBlotterInvalidatesOneSystemWindowOrTheWholeDesktop) {
    WindowObject* other = make_system_window(300, 30, 100, 100);
    HWND outside = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED | WS_VISIBLE, 700, 0, 50, 50, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    validate_all(client);
    validate_all(outside);
    set_symbol_global_value(sym("b"), blotter->language_object);
    auto in_blotter = [&](WindowObject* w, int x, int y) {
        POINT p{x, y};
        MapWindowPoints(w->hwnd, blotter->hwnd, &p, 1);
        return p;
    };
    POINT a = in_blotter(system, 10, 10);
    eval_text(("(send b inval-rect " + std::to_string(a.x) + " " + std::to_string(a.y) + " " +
               std::to_string(a.x + 20) + " " + std::to_string(a.y + 20) + ")").c_str());
    EXPECT_RECT(update_rect(system->hwnd), 10, 10, 30, 30);
    EXPECT_RECT(update_rect(other->hwnd), 0, 0, 0, 0);
    EXPECT_RECT(update_rect(client), 0, 0, 0, 0);
    validate_all(client);
    // Across both: the MDI client and all its children, nothing beyond.
    POINT b = in_blotter(other, 50, 50);
    eval_text(("(send b inval-rect " + std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(b.x) +
               " " + std::to_string(b.y) + ")").c_str());
    RECT r = update_rect(system->hwnd);
    EXPECT_FALSE(IsRectEmpty(&r));
    r = update_rect(other->hwnd);
    EXPECT_FALSE(IsRectEmpty(&r));
    r = update_rect(client);
    EXPECT_FALSE(IsRectEmpty(&r));
    r = update_rect(outside);
    EXPECT_TRUE(IsRectEmpty(&r));
    DestroyWindow(outside);
}
