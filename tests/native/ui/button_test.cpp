// The push button on real windows: its faces, bevels and titles read back
// from the screen against figures drawn here (the face and the title by
// the same GDI calls, the bevel pixel by pixel), its tracking loop driven
// by a second thread that moves the cursor, watches the screen and posts
// the release, and what its setters tell and redraw.
#include <atomic>
#include <string>

#include "core/eval.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "graphics/fonts.h"
#include "graphics/geometry.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/controls_fixture.h"
#include "ui/controls/button_object.h"
#include "ui/window/window_tree.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr int W = 200, H = 100;
const POINT AT{20, 30};  // the button's place in the system window

void put_line(DibSurface& s, int x0, int y0, int x1, int y1, uint32_t pixel) {
    COLORREF c = RGB(pixel >> 16, (pixel >> 8) & 0xFF, pixel & 0xFF);
    int dx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0, dy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
    for (int x = x0, y = y0;; x += dx, y += dy) {
        SetPixel(s.dc(), x, y, c);
        if (x == x1 && y == y1) break;
    }
}

// A title as draw_text_box places one line, centred both ways in r.
void centred_text(DibSurface& s, const FontRecord& font, const char* text, RECT r, COLORREF colour) {
    LineMetrics m = line_metrics(font, text);
    int top = r.top;
    if (m.height < r.bottom - r.top) top += (r.bottom - r.top - m.height) / 2;
    draw_text_line(s, font, text, r.left + (r.right - r.left - m.width) / 2, top + m.ascent, r, colour);
}

// What a button at origin paints in the system window, drawn here.
struct Look {
    POINT origin;
    RECT face;  // the view rect, in the button's coordinates
    bool outline, enabled;
    const char* title;
};

void draw_look(DibSurface& s, const Look& b, const FontRecord& font) {
    const int ox = b.origin.x, oy = b.origin.y;
    RECT f{b.face.left + ox, b.face.top + oy, b.face.right + ox, b.face.bottom + oy};
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    HPEN pen = CreatePen(PS_INSIDEFRAME, 1, face);
    HBRUSH brush = CreateSolidBrush(face);
    HGDIOBJ old_pen = SelectObject(s.dc(), pen), old_brush = SelectObject(s.dc(), brush);
    RoundRect(s.dc(), f.left, f.top, f.right, f.bottom, 4, 4);
    SelectObject(s.dc(), old_pen);
    SelectObject(s.dc(), old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
    if (b.title && b.enabled) {
        centred_text(s, font, b.title, f, GetSysColor(COLOR_BTNTEXT));
    } else if (b.title) {
        centred_text(s, font, b.title, RECT{f.left + 2, f.top + 2, f.right, f.bottom}, RGB(255, 255, 255));
        centred_text(s, font, b.title, f, GetSysColor(COLOR_GRAYTEXT));
    }
    int L = f.left, T = f.top, R = f.right, B = f.bottom;
    if (b.outline) {
        put_line(s, L, T, R - 1, T, BLACK);
        put_line(s, R - 1, T, R - 1, B - 1, BLACK);
        put_line(s, L, B - 1, R - 1, B - 1, BLACK);
        put_line(s, L, T, L, B - 1, BLACK);
        ++L, ++T, --R, --B;
    }
    put_line(s, R - 1, T, R - 1, B - 1, BLACK);
    put_line(s, L, B - 1, R - 1, B - 1, BLACK);
    put_line(s, L, T, R - 2, T, system_pixel(COLOR_BTNHIGHLIGHT));
    put_line(s, L, T, L, B - 2, system_pixel(COLOR_BTNHIGHLIGHT));
    put_line(s, R - 2, T + 1, R - 2, B - 2, system_pixel(COLOR_BTNSHADOW));
    put_line(s, L + 1, B - 2, R - 2, B - 2, system_pixel(COLOR_BTNSHADOW));
    GdiFlush();
}

class Button : public ControlsTest {
protected:
    // A 80 x 30 button at (20, 30) of the system window, titled OK.
    ButtonObject* ok_button(const std::string& more = "") {
        return static_cast<ButtonObject*>(
            control("button", "b", "s", ":position '(30 . 20) :size '(30 . 80) :title \"OK\"" + more));
    }
    // The look pressed: the inner area moved one pixel right and down, the
    // uncovered strip and the two bevel rings in the face colour.
    static void press_look(const DibSurface& up, ReferenceImage& pressed, const ButtonObject* b, POINT o) {
        const int d = b->is_default ? 2 : 1;
        const int L = b->view_rect.left + o.x, T = b->view_rect.top + o.y;
        const int R = b->view_rect.right + o.x, B = b->view_rect.bottom + o.y;
        const uint32_t face = system_pixel(COLOR_BTNFACE);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) pressed.set(x, y, up.pixel(x, y));
        }
        const int il = L + 2 + d, it = T + 2 + d, ir = R - d, ib = B - d;
        for (int y = it; y < ib; ++y) {
            for (int x = il; x < ir; ++x) pressed.set(x, y, x > il && y > it ? up.pixel(x - 1, y - 1) : face);
        }
        auto corner = [&](int h0, int v0, int h1, int v1, int h2, int v2) {
            pressed.line(h0, v0, h1, v1, face);
            pressed.line(h1, v1, h2, v2, face);
        };
        corner(R - 1 - d, T + d, L + d, T + d, L + d, B - 1 - d);
        corner(R - 2 - d, T + 1 + d, L + 1 + d, T + 1 + d, L + 1 + d, B - 2 - d);
        corner(R - 1 - d, T + d, R - 1 - d, B - 1 - d, L + d, B - 1 - d);
        corner(R - 2 - d, T + 1 + d, R - 2 - d, B - 2 - d, L + 1 + d, B - 2 - d);
    }
    // True while the button at origin o looks pressed: its shadow column
    // is painted over in the face colour.
    bool looks_pressed(const ButtonObject* b, POINT o) {
        int d = b->is_default ? 2 : 1;
        return screen_pixel(sys->hwnd, o.x + b->view_rect.right - 1 - d, o.y + 15) == system_pixel(COLOR_BTNFACE);
    }

    // A press at (40, 15) of the button, with the cursor there: once it
    // looks pressed, the side thread does the rest (moves, a release, or a
    // message for the loop's poll to let in); then, should the loop not
    // end by itself, it posts a release, so that the test fails rather
    // than hangs. False when the button never looked pressed.
    bool pressed_then(ButtonObject* b, std::function<void()> then) {
        std::atomic<bool> done{false}, seen{false};
        rescued = false;
        POINT at = on_screen(b, POINT{40, 15});
        SetCursorPos(at.x, at.y);
        {
            SideThread side([&] {
                if (!wait_until([&] { return looks_pressed(b, AT); })) return;
                seen = true;
                then();
                if (wait_until([&] { return done.load(); })) return;
                rescued = true;
                PostMessageA(sys->hwnd, WM_LBUTTONUP, 0, 0);
            });
            press(b, 40, 15);
            done = true;
        }
        return seen;
    }
    // From the side thread: the cursor to (x, y) of the button, then a
    // wait for the look that follows; false when it never came.
    bool move_to(ButtonObject* b, int x, int y, bool pressed) {
        POINT p = on_screen(b, POINT{x, y});
        SetCursorPos(p.x, p.y);
        return wait_until([&] { return looks_pressed(b, AT) == pressed; });
    }

    std::atomic<bool> rescued{false};
};

}  // namespace

TEST_F(Button, FacesBevelsAndTitles) {
    struct Case {
        const char* what;
        std::string properties;
        RECT face;
        bool outline, enabled;
    } cases[] = {
        {"plain", "", {0, 0, 80, 30}, false, true},
        {"default", " :default? t", {3, 3, 77, 27}, true, true},
        {"default, 3-D", " :default? t :3d? t", {0, 0, 80, 30}, true, true},
        {"disabled", "", {0, 0, 80, 30}, false, false},
        {"no title", " :title nil", {0, 0, 80, 30}, false, true},
    };
    for (const Case& c : cases) {
        ButtonObject* b = ok_button(c.properties);
        if (!c.enabled) send_to("b", "disable");
        EXPECT_EQ(printed(send_to("b", "get-view-rect")), printed(rect_to_value(c.face))) << c.what;
        repaint(sys);
        DibSurface screen(W, H), expected(W, H);
        capture(sys, screen);
        BitBlt(expected.dc(), 0, 0, W, H, empty.dc(), 0, 0, SRCCOPY);
        draw_look(expected, Look{AT, c.face, c.outline, c.enabled, b->title == nil ? nullptr : "OK"}, b->window_font);
        EXPECT_EQ(image_difference(screen, expected), "") << c.what;
        b->destroy();
    }
}

TEST_F(Button, AResizeAndTheFlagsMakeTheFaceAgain) {
    ButtonObject* b = ok_button(" :default? t");
    EXPECT_EQ(printed(send_to("b", "get-default?")), "t");
    EXPECT_EQ(printed(send_to("b", "get-3d?")), "()");
    send_to("b", "set-3d? t");
    EXPECT_EQ(printed(send_to("b", "get-view-rect")), "(0 0 80 30)");
    send_to("b", "set-3d? nil");
    send_to("b", "set-size '(40 . 100)");
    pump();
    EXPECT_EQ(printed(send_to("b", "get-view-rect")), "(3 3 97 37)");
    send_to("b", "set-font '(\"Arial\" 14 1)");
    EXPECT_EQ(b->window_font.size, 14);
    EXPECT_EQ(printed(send_to("b", "get-view-rect")), "(3 3 97 37)");
}

TEST_F(Button, TheSettersTellTheTitleAndRedrawWhatChanged) {
    ButtonObject* b = ok_button();
    pump();
    events();
    RECT button_area{AT.x, AT.y, AT.x + 80, AT.y + 30};
    // The same flag: nothing told, nothing redrawn.
    validate_all(sys->hwnd);
    send_to("b", "set-default? nil");
    send_to("b", "set-3d? nil");
    RECT r = update_rect(sys->hwnd);
    EXPECT_TRUE(IsRectEmpty(&r));
    EXPECT_EQ(events(), "()");
    // A change: the current title told, the button redrawn.
    send_to("b", "set-default? t");
    EXPECT_EQ(events(), "((title-update b \"OK\"))");
    r = update_rect(sys->hwnd);
    EXPECT_TRUE(EqualRect(&r, &button_area));
    EXPECT_TRUE(b->is_default);
    validate_all(sys->hwnd);
    send_to("b", "set-3d? t");
    r = update_rect(sys->hwnd);
    EXPECT_TRUE(EqualRect(&r, &button_area));
    EXPECT_EQ(events(), "()");
    // A new title: stored first, then the previous one told.
    eval_text("(rec-button (define (title-update _t) (note 'title-update (get-name) _t (get-title))))");
    validate_all(sys->hwnd);
    send_to("b", "set-title \"Cancel\"");
    EXPECT_EQ(events(), "((title-update b \"OK\" \"Cancel\"))");
    r = update_rect(sys->hwnd);
    EXPECT_TRUE(EqualRect(&r, &button_area));
}

TEST_F(Button, UnopenedItHasNoFlags) {
    eval_text("(define fresh (make-instance rec-button))");
    Value fresh = eval_text("fresh");
    expect_error(2, fresh, [] { eval_text("(send fresh get-default?)"); });
    expect_error(2, fresh, [] { eval_text("(send fresh set-3d? t)"); });
    // A window that is no button has none either.
    Value s = named("s");
    expect_error(2, s, [] { eval_text("(send (window-named 's test-kept-windows) get-default?)"); });
}

// Pressed, it looks pressed; out, released; back in, pressed again; let go
// over it: one select, and the button looks as before.
TEST_F(Button, APressOutAndBackInSelectsOnce) {
    ButtonObject* b = ok_button();
    repaint(sys);
    DibSurface up(W, H), down(W, H);
    capture(sys, up);
    events();
    bool steps = false;
    ASSERT_TRUE(pressed_then(b, [&] {
        Sleep(100);
        capture(sys, down);
        if (!move_to(b, 40, 60, false) || !move_to(b, 70, 5, true)) return;
        steps = true;
        PostMessageA(sys->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(AT.x + 70, AT.y + 5));
    }));
    ASSERT_TRUE(steps);
    EXPECT_FALSE(rescued);
    ReferenceImage pressed(W, H);
    press_look(up, pressed, b, AT);
    EXPECT_EQ(image_difference(down, pressed), "");
    EXPECT_EQ(selects(), "((select b ()))");
    DibSurface after(W, H);
    capture(sys, after);
    EXPECT_EQ(image_difference(after, up), "");
}

TEST_F(Button, LetGoOutsideItSendsNothingAndLooksUp) {
    for (const char* properties : {"", " :default? t"}) {
        ButtonObject* b = ok_button(properties);
        repaint(sys);
        DibSurface up(W, H);
        capture(sys, up);
        events();
        bool steps = false;
        ASSERT_TRUE(pressed_then(b, [&] {
            if (!move_to(b, -5, 15, false)) return;
            steps = true;
            PostMessageA(sys->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(AT.x - 5, AT.y + 15));
        })) << properties;
        ASSERT_TRUE(steps) << properties;
        EXPECT_EQ(selects(), "()") << properties;
        DibSurface after(W, H);
        capture(sys, after);
        EXPECT_EQ(image_difference(after, up), "") << properties;
        b->destroy();
    }
}

// mouse-down sent with the mouse up makes the loop's one turn: the press
// point is inside, so it selects; disabled, nothing.
TEST_F(Button, ALoopWithoutCaptureTurnsOnceAndADisabledButtonIgnoresTheMouse) {
    ok_button();
    pump();
    events();
    send_to("b", "mouse-down 5 5");
    EXPECT_EQ(selects(), "((select b ()))");
    send_to("b", "mouse-down 500 5");
    EXPECT_EQ(selects(), "()");
    send_to("b", "disable");
    EXPECT_EQ(printed(send_to("b", "enabled?")), "()");
    send_to("b", "mouse-down 5 5");
    press(window_of(named("b")), 5, 5);
    release(window_of(named("b")), 5, 5);
    EXPECT_EQ(selects(), "()");
}

// The capture its press gave the system window taken away (here by a
// message another thread sends, which the loop's poll lets in): the loop
// ends unpressed, with no select.
TEST_F(Button, ALostCaptureEndsTheLoopUnpressed) {
    ButtonObject* b = ok_button();
    repaint(sys);
    DibSurface up(W, H);
    capture(sys, up);
    events();
    MessageRunner runner;
    ASSERT_TRUE(pressed_then(b, [&] { runner.run_there([] { ReleaseCapture(); }); }));
    EXPECT_FALSE(rescued);
    EXPECT_EQ(selects(), "()");
    DibSurface after(W, H);
    capture(sys, after);
    EXPECT_EQ(image_difference(after, up), "");
}

TEST_F(Button, AButtonDestroyedInsideItsLoopEndsIt) {
    ButtonObject* b = ok_button();
    pump();
    events();
    MessageRunner runner;
    HWND button = b->hwnd;
    ASSERT_TRUE(pressed_then(b, [&] { runner.run_there([button] { DestroyWindow(button); }); }));
    EXPECT_FALSE(rescued);
    EXPECT_EQ(logged("destroy select"), "((destroy b))");
    EXPECT_EQ(window_of(named("s"))->first_child, nullptr);
}
