// Window ports over real windows (Wine's null driver draws and reads back):
// the frame window and its MDI client as the start-up makes them, and
// window objects of obj-window instances linked by hand over native
// windows the test makes: the root over the MDI client, a hidden blotter,
// system windows (MDI children) and views (child windows).
#pragma once

#include <windows.h>

#include <cstdint>

#include "tests/support/test_support.h"
#include "ui/window/window_object.h"

namespace tolvar::test {

class WindowTreeTest : public BootedTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new obj-window instance with its WindowObject, kept alive by the
    // fixture unless kept is false.
    WindowObject* new_window(bool kept = true);
    WindowObject* make_root();
    WindowObject* make_blotter();
    // A visible MDI child of client size (w, h) at (x, y) in the MDI client.
    WindowObject* make_system_window(int x, int y, int w, int h);
    // A visible child window at (x, y) in the parent's client area.
    WindowObject* make_view(WindowObject* parent, int x, int y, int w, int h);
    // The root, the blotter, a system window of 200 x 150 at (20, 30) and
    // a view of 100 x 100 at (40, 20) in it.
    void make_tree();
    // Makes the window the front child of the parent.
    static void link(WindowObject* child, WindowObject* parent);

    // The colour at (x, y) of a window's client area, or of the whole
    // window (frame included) when whole is set.
    static uint32_t screen_pixel(HWND hwnd, int x, int y, bool whole = false);
    static RECT update_rect(HWND hwnd);
    static void validate_all(HWND hwnd);

    HWND frame = nullptr;
    HWND client = nullptr;
    WindowObject* root = nullptr;
    WindowObject* blotter = nullptr;
    WindowObject* system = nullptr;
    WindowObject* view = nullptr;
};

}  // namespace tolvar::test
