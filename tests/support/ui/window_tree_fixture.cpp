#include "tests/support/ui/window_tree_fixture.h"

#include "core/eval.h"
#include "core/host.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "library/lists.h"
#include "library/native_links.h"
#include "tests/support/forms.h"
#include "ui/events/frame_window.h"
#include "ui/window/mouse_state.h"
#include "ui/window/window_tree.h"

namespace tolvar::test {

static const char* const SYSTEM_CLASS = "TolvarTestSystemWindow";
static const char* const VIEW_CLASS = "TolvarTestView";

static LRESULT CALLBACK system_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefMDIChildProcA(w, m, wp, lp); }

static void register_test_classes() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = system_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = SYSTEM_CLASS;
    RegisterClassA(&wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = VIEW_CLASS;
    RegisterClassA(&wc);
}

// The fixture's instances, a root of the collector.
static Value kept_windows() { return define_global("test-kept-windows", nil); }

void WindowTreeTest::SetUp() {
    BootedTest::SetUp();
    register_test_classes();
    if (!app_instance) app_instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(register_frame_class());
    frame = CreateWindowExA(0, FRAME_CLASS_NAME, "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 480, nullptr,
                            nullptr, static_cast<HINSTANCE>(app_instance), nullptr);
    ASSERT_NE(frame, nullptr);
    frame_window = frame;
    client = static_cast<HWND>(mdi_client_window);
    ASSERT_NE(client, nullptr);
    ShowWindow(frame, SW_SHOWNORMAL);
    set_symbol_global_value(kept_windows(), nil);
    current_port = PortRecord{};
}

void WindowTreeTest::TearDown() {
    current_port = PortRecord{};
    root_window = nullptr;
    blotter_window = nullptr;
    focus_window = mouse.capture_window = mouse.dragged_window = mouse.window_under = mouse.click_window = nullptr;
    mouse.pressed = mouse.drag_may_start = mouse.drag_in_progress = mouse.double_clicked = false;
    mouse.last_point = POINT{-1, -1};
    if (GetCapture()) ReleaseCapture();
    // Unlinked, the windows are released by the collector or freed at exit.
    for (Value l = symbol_global_value(kept_windows()); is_pair(l); l = cdr(l)) {
        if (!object_opened(car(l))) continue;
        WindowObject* w = window_of(car(l));
        forget_opened_root(w);
        if (w->hwnd) detach_window_object(w->hwnd);
        w->parent = w->first_child = w->next_sibling = w->system_window = nullptr;
        w->hwnd = nullptr;
    }
    set_symbol_global_value(kept_windows(), nil);
    DestroyWindow(frame);
    // The frame's destruction posts the quit message.
    MSG m;
    while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    frame_window = nullptr;
    mdi_client_window = nullptr;
    BootedTest::TearDown();
}

WindowObject* WindowTreeTest::new_window(bool kept) {
    Value instance = eval_text("(make-instance obj-window)");
    if (kept) set_symbol_global_value(kept_windows(), cons(instance, symbol_global_value(kept_windows())));
    send_to_object(instance, sym("link-object"));
    WindowObject* w = window_of(instance);
    w->language_object = instance;
    return w;
}

void WindowTreeTest::make_tree() {
    make_root();
    make_blotter();
    system = make_system_window(20, 30, 200, 150);
    view = make_view(system, 40, 20, 100, 100);
}

void WindowTreeTest::link(WindowObject* child, WindowObject* parent) {
    child->parent = parent;
    child->next_sibling = parent->first_child;
    parent->first_child = child;
}

static void take_client_rect(WindowObject* w) {
    GetClientRect(w->hwnd, &w->bounds);
    w->view_rect = w->frame_rect = w->bounds;
}

WindowObject* WindowTreeTest::make_root() {
    root = new_window();
    root->hwnd = client;
    root->system_window = root;
    take_client_rect(root);
    root_window = root;
    return root;
}

WindowObject* WindowTreeTest::make_blotter() {
    blotter = new_window();
    MDICREATESTRUCTA create{SYSTEM_CLASS, "", GetModuleHandleA(nullptr), 0, 0, 600, 400, 0, 0};
    blotter->hwnd = reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    ShowWindow(blotter->hwnd, SW_HIDE);
    blotter->system_window = root;
    blotter->visible = 1;
    take_client_rect(blotter);
    link(blotter, root);
    blotter_window = blotter;
    return blotter;
}

WindowObject* WindowTreeTest::make_system_window(int x, int y, int w, int h) {
    WindowObject* s = new_window();
    RECT outer{0, 0, w, h};
    AdjustWindowRectEx(&outer, WS_CHILD | WS_CAPTION | WS_THICKFRAME, FALSE, WS_EX_MDICHILD);
    MDICREATESTRUCTA create{SYSTEM_CLASS, "", GetModuleHandleA(nullptr), x + outer.left, y + outer.top,
                            outer.right - outer.left, outer.bottom - outer.top, WS_CHILD | WS_CAPTION | WS_THICKFRAME, 0};
    s->hwnd = reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    ShowWindow(s->hwnd, SW_SHOW);
    s->system_window = s;
    s->visible = 1;
    s->erase = 1;
    take_client_rect(s);
    link(s, blotter);
    return s;
}

WindowObject* WindowTreeTest::make_view(WindowObject* parent, int x, int y, int w, int h) {
    WindowObject* v = new_window();
    v->hwnd = CreateWindowExA(0, VIEW_CLASS, "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent->hwnd, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    v->system_window = parent->system_window;
    v->visible = 1;
    take_client_rect(v);
    link(v, parent);
    return v;
}

uint32_t WindowTreeTest::screen_pixel(HWND hwnd, int x, int y, bool whole) {
    HDC dc = whole ? GetWindowDC(hwnd) : GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

RECT WindowTreeTest::update_rect(HWND hwnd) {
    RECT r{0, 0, 0, 0};
    GetUpdateRect(hwnd, &r, FALSE);
    return r;
}

void WindowTreeTest::validate_all(HWND hwnd) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_VALIDATE | RDW_NOERASE | RDW_ALLCHILDREN);
}

}  // namespace tolvar::test
