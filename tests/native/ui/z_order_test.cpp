// Restacking: the native z-order and the child lists together, with the
// windoid and modal rules for system windows.
#include <string>

#include "core/eval.h"
#include "tests/support/forms.h"
#include "tests/support/ui/recorder_fixture.h"
#include "ui/window/activation.h"
#include "ui/window/window_object.h"
#include "ui/window/window_tree.h"
#include "ui/window/z_order.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class ZOrder : public RecorderTest {
protected:
    WindowObject* shown(const char* name, const char* parent, const std::string& properties = "") {
        WindowObject* w = open(name, parent, properties);
        show(w);
        return w;
    }
    // The names of the list, front to back.
    static std::string list_of(const WindowObject* parent) {
        std::string names;
        for (const WindowObject* c = parent->first_child; c; c = c->next_sibling) {
            names += (names.empty() ? "" : " ") + std::string(symbol_name(c->name));
        }
        return names;
    }
    // The names of the attached native children, in the Windows z-order.
    static std::string native_order(HWND parent) {
        std::string names;
        for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            WindowObject* w = window_object_of_hwnd(h);
            if (w && w != blotter_window) {
                names += (names.empty() ? "" : " ") + std::string(symbol_name(w->name));
            }
        }
        return names;
    }
};

}  // namespace

TEST_F(ZOrder, ViewsRestackTheirListWithTheirNativeWindows) {
    open_tree();
    WindowObject* c = shown("c", "s");
    WindowObject* b = shown("b", "s");
    WindowObject* a = shown("a", "s");
    EXPECT_EQ(list_of(sys), "a b c");
    EXPECT_EQ(native_order(sys->hwnd), "a b c");
    window_bring_forward(b);
    EXPECT_EQ(list_of(sys), "b a c");
    EXPECT_EQ(native_order(sys->hwnd), "b a c");
    window_send_to_back(b);
    EXPECT_EQ(list_of(sys), "a c b");
    window_send_to_back(b);  // already the last
    EXPECT_EQ(list_of(sys), "a c b");
    window_send_backward(a);
    EXPECT_EQ(list_of(sys), "c a b");
    window_bring_to_front(b);
    EXPECT_EQ(list_of(sys), "b c a");
    EXPECT_EQ(native_order(sys->hwnd), "b c a");
    window_send_behind(b, a);
    EXPECT_EQ(list_of(sys), "c a b");
    EXPECT_EQ(window_previous(a), c);
    EXPECT_EQ(window_next_visible(c), a);
    c->visible = 0;
    EXPECT_EQ(window_front_child(sys), a);
    EXPECT_EQ(window_back_child(sys), b);
    // Only a sibling other than itself.
    expect_error(2, b->language_object, [&] { window_send_behind(b, b); });
    expect_error(2, sys->language_object, [&] { window_send_behind(b, sys); });
    EXPECT_EQ(list_of(sys), "c a b");
}

TEST_F(ZOrder, ANormalSystemWindowStaysBehindTheWindoids) {
    open_tree();
    WindowObject* t = shown("t", "blotter");
    WindowObject* f = shown("f", "blotter", ":floating? t");
    window_bring_to_front(f);
    EXPECT_EQ(native_order(client).substr(0, 1), "f");
    // Asked for the top through Windows, a normal window goes behind the
    // windoid.
    SetWindowPos(t->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(native_order(client), "f t s");
    EXPECT_EQ(list_of(blotter), "f t s");
    EXPECT_EQ(window_front_windoid(blotter), f);
    EXPECT_EQ(window_last_windoid(blotter), f);
    EXPECT_EQ(window_front_child(blotter), t);
    window_bring_to_front(sys);
    EXPECT_EQ(native_order(client), "f s t");
    EXPECT_EQ(list_of(blotter), "f s t");
    window_bring_to_front(sys);  // already just behind the windoid
    EXPECT_EQ(native_order(client), "f s t");
    // The modal window goes above everything.
    window_set_modal(blotter, sys);
    window_bring_to_front(sys);
    EXPECT_EQ(native_order(client).substr(0, 1), "s");
    window_set_modal(blotter, nullptr);
}

TEST_F(ZOrder, BringingASystemWindowToTheFrontDeactivatesTheFrontOne) {
    open_tree();
    WindowObject* t = shown("t", "blotter");
    window_bring_to_front(t);
    t->active = 1;
    eval_text("(record-activation (window-named 't test-kept-windows))");
    events();
    EXPECT_EQ(window_front_child(blotter), t);
    window_bring_to_front(sys);
    EXPECT_EQ(t->active, 0);
    EXPECT_EQ(events(), "((deactivate t) (deexpose t))");
    EXPECT_EQ(window_front_child(blotter), sys);
    // With no normal window in front, the blotter hears it.
    t->visible = 0;
    sys->visible = 0;
    window_bring_to_front(t);
    EXPECT_EQ(events(), "((deexpose blotter))");
}
