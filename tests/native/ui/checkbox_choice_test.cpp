// Check boxes and choices on real windows: their marks and titles read back
// from the screen against the same figures drawn here by GDI, the pressed
// ring through real presses, moves and releases, and the state through
// set-content, with the choices of a parent clearing one another.
#include <string>

#include "core/eval.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/controls_fixture.h"
#include "ui/controls/checkbox_object.h"
#include "ui/controls/choice_object.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr int W = 200, H = 100;
constexpr COLORREF LIGHT_GRAY = RGB(0xC0, 0xC0, 0xC0);

class Marks : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        eval_text("(set! ready-drag t)");
    }
    // The screen now against the empty one with the figures drawn.
    std::string against(const std::function<void(HDC)>& figures) {
        repaint(sys);
        DibSurface screen(W, H), expected(W, H);
        capture(sys, screen);
        BitBlt(expected.dc(), 0, 0, W, H, empty.dc(), 0, 0, SRCCOPY);
        figures(expected.dc());
        GdiFlush();
        return image_difference(screen, expected);
    }
    // The pixel at (x, y) of a control of the system window.
    uint32_t at(const WindowObject* w, int x, int y) {
        POINT p{x, y};
        MapWindowPoints(w->hwnd, sys->hwnd, &p, 1);
        return screen_pixel(sys->hwnd, p.x, p.y);
    }
    // A move of the mouse to (x, y) of the system window, the button held.
    void drag_to(int x, int y) { post_and_pump(sys->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }

};

// GDI's figures, in the colour, offset by (dx, dy).
struct Figures {
    HDC dc;
    int dx, dy;
    COLORREF colour;

    void frame_rect(RECT r) const {
        HPEN pen = CreatePen(PS_INSIDEFRAME, 1, colour);
        HGDIOBJ p = SelectObject(dc, pen), b = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
        SelectObject(dc, p);
        SelectObject(dc, b);
        DeleteObject(pen);
    }
    void line(int x0, int y0, int x1, int y1) const {
        HPEN pen = CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ p = SelectObject(dc, pen);
        MoveToEx(dc, x0 + dx, y0 + dy, nullptr);
        LineTo(dc, x1 + dx, y1 + dy);
        SetPixel(dc, x1 + dx, y1 + dy, colour);
        SelectObject(dc, p);
        DeleteObject(pen);
    }
    void oval(RECT r, bool filled) const {
        HPEN pen = CreatePen(PS_INSIDEFRAME, 1, colour);
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ p = SelectObject(dc, pen), b = SelectObject(dc, filled ? brush : GetStockObject(NULL_BRUSH));
        Ellipse(dc, r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
        SelectObject(dc, p);
        SelectObject(dc, b);
        DeleteObject(pen);
        DeleteObject(brush);
    }
};

}  // namespace

TEST_F(Marks, CheckBoxesAtHeights20And10) {
    struct Case {
        const char* what;
        int height;
        bool set, enabled;
        int box_top;
    } cases[] = {
        {"20 high", 20, false, true, 3},
        {"20 high, set", 20, true, true, 3},
        {"10 high, set", 10, true, true, 0},
        {"disabled, set", 20, true, false, 3},
    };
    for (const Case& c : cases) {
        std::string size = " :size '(" + std::to_string(c.height) + " . 100)";
        WindowObject* k = control("checkbox", "k", "s", ":position '(10 . 20) :title nil" + size);
        if (c.set) send_to("k", "set-content t");
        if (!c.enabled) send_to("k", "disable");
        EXPECT_EQ(printed(send_to("k", "get-content")), c.set ? "t" : "()") << c.what;
        RECT box = checkbox_mark(k);
        EXPECT_EQ(box.top, c.box_top) << c.what;
        EXPECT_EQ(box.bottom, c.box_top + 13) << c.what;
        std::string difference = against([&](HDC dc) {
            HRGN clip = CreateRectRgn(20, 10, 120, 10 + c.height);
            SelectClipRgn(dc, clip);
            Figures f{dc, 20, 10, c.enabled ? RGB(0, 0, 0) : LIGHT_GRAY};
            f.frame_rect(box);
            if (c.set) {
                f.line(0, box.top, 12, box.top + 12);
                f.line(0, box.top + 12, 12, box.top);
            }
            SelectClipRgn(dc, nullptr);
            DeleteObject(clip);
        });
        EXPECT_EQ(difference, "") << c.what;
        k->destroy();
    }
}

TEST_F(Marks, ChoicesAndTitles) {
    for (bool enabled : {true, false}) {
        WindowObject* c = control("choice", "c", "s", ":position '(10 . 20) :size '(20 . 100) :title \"One\"");
        WindowObject* k = control("checkbox", "k", "s", ":position '(40 . 20) :size '(20 . 100) :title \"Two\"");
        set_in("k", "(set! margin 5)");
        send_to("c", "set-content t");
        if (!enabled) {
            send_to("c", "disable");
            send_to("k", "disable");
        }
        COLORREF colour = enabled ? RGB(0, 0, 0) : LIGHT_GRAY;
        LineMetrics m = line_metrics(c->window_font, "One");
        repaint(sys);
        DibSurface screen(W, H), expected(W, H);
        capture(sys, screen);
        BitBlt(expected.dc(), 0, 0, W, H, empty.dc(), 0, 0, SRCCOPY);
        {
            Figures f{expected.dc(), 20, 10, colour};
            f.oval(RECT{0, 4, 12, 16}, false);
            f.oval(RECT{3, 7, 9, 13}, true);
            Figures g{expected.dc(), 20, 40, colour};
            g.frame_rect(RECT{0, 3, 13, 16});
        }
        draw_text_line(expected, c->window_font, "One", 20 + 16, 10 + m.ascent, RECT{20, 10, 120, 30}, colour);
        draw_text_line(expected, k->window_font, "Two", 20 + 12 + 5, 40 + m.ascent, RECT{20, 40, 120, 60}, colour);
        EXPECT_EQ(image_difference(screen, expected), "") << (enabled ? "enabled" : "disabled");
        c->destroy();
        k->destroy();
    }
}

// Pressed, the ring shows; out, it goes white, sparing the cross's ends;
// let go outside, nothing changes. Let go over it, it toggles and selects.
TEST_F(Marks, ACheckBoxFollowsThePressToTheRelease) {
    WindowObject* k = control("checkbox", "k", "s", ":position '(10 . 20) :size '(20 . 100) :title nil");
    send_to("k", "set-content t");
    pump();
    repaint(sys);
    events();
    press(k, 5, 5);
    EXPECT_EQ(at(k, 3, 4), BLACK);  // the ring's top side
    EXPECT_EQ(at(k, 1, 8), BLACK);  // its left side
    drag_to(150, 80);
    EXPECT_EQ(at(k, 3, 4), WHITE);
    EXPECT_EQ(at(k, 1, 8), WHITE);
    EXPECT_EQ(at(k, 1, 4), BLACK);  // the cross's end stays
    release(k, 130, 70);
    EXPECT_EQ(printed(send_to("k", "get-content")), "t");
    EXPECT_EQ(selects(), "()");
    // Over it, toggled: the box is drawn again, without the ring.
    press(k, 5, 5);
    release(k, 5, 5);
    EXPECT_EQ(printed(send_to("k", "get-content")), "()");
    EXPECT_EQ(selects(), "((select k ()))");
    repaint(sys);
    EXPECT_EQ(at(k, 3, 4), WHITE);
    EXPECT_EQ(at(k, 1, 4), WHITE);
}

TEST_F(Marks, AChoiceFollowsThePressToTheRelease) {
    WindowObject* c = control("choice", "c", "s", ":position '(10 . 20) :size '(20 . 100) :title nil");
    pump();
    repaint(sys);
    events();
    press(c, 5, 5);
    EXPECT_EQ(at(c, 6, 5), BLACK);  // the ring's top, circle (0 4 12 16) inset by 1
    drag_to(150, 80);
    EXPECT_EQ(at(c, 6, 5), WHITE);
    release(c, 130, 70);
    EXPECT_EQ(printed(send_to("c", "get-content")), "()");
    EXPECT_EQ(selects(), "()");
    press(c, 5, 5);
    drag_to(150, 80);
    drag_to(25, 15);  // back in
    EXPECT_EQ(at(c, 6, 5), BLACK);
    release(c, 5, 5);
    EXPECT_EQ(at(c, 6, 5), WHITE);  // erased on the release
    EXPECT_EQ(printed(send_to("c", "get-content")), "t");
    EXPECT_EQ(selects(), "((select c ()))");
}

TEST_F(Marks, DisabledTheyIgnoreTheMouseAndEveryEnablingRedraws) {
    WindowObject* k = control("checkbox", "k", "s", ":position '(10 . 20) :size '(20 . 100) :title nil");
    WindowObject* c = control("choice", "c", "s", ":position '(40 . 20) :size '(20 . 100) :title nil");
    pump();
    for (WindowObject* w : {k, c}) {
        const char* name = w == k ? "k" : "c";
        validate_all(sys->hwnd);
        send_to(name, "enable");  // no change, still redrawn
        RECT r = update_rect(sys->hwnd), area = w->bounds;
        MapWindowPoints(w->hwnd, sys->hwnd, reinterpret_cast<POINT*>(&area), 2);
        EXPECT_TRUE(EqualRect(&r, &area)) << name;
        send_to(name, "disable");
        EXPECT_EQ(printed(send_to(name, "enabled?")), "()") << name;
        repaint(sys);
        events();
        press(w, 5, 5);
        EXPECT_EQ(at(w, 3, 4), WHITE) << name;  // no ring
        release(w, 5, 5);
        EXPECT_EQ(printed(send_to(name, "get-content")), "()") << name;
        EXPECT_EQ(selects(), "()") << name;
    }
}

TEST_F(Marks, SetContentOfACheckBox) {
    WindowObject* k = control("checkbox", "k", "s", ":position '(10 . 20) :size '(20 . 100)");
    pump();
    events();
    RECT ring = RECT{1, 4, 12, 15};
    MapWindowPoints(k->hwnd, sys->hwnd, reinterpret_cast<POINT*>(&ring), 2);
    struct Step {
        const char* call;
        const char* content;
        bool redrawn;
    } steps[] = {
        {"set-content t", "t", true},
        {"set-content 'yes", "t", false},
        {nullptr, "()", true},  // no value clears it
        {"set-content nil", "()", false},
    };
    for (const Step& s : steps) {
        validate_all(sys->hwnd);
        if (s.call) send_to("k", s.call);
        else k->set_content(no_value);
        const char* what = s.call ? s.call : "no value";
        EXPECT_EQ(printed(send_to("k", "get-content")), s.content) << what;
        RECT r = update_rect(sys->hwnd);
        if (s.redrawn) EXPECT_TRUE(EqualRect(&r, &ring)) << what;
        else EXPECT_TRUE(IsRectEmpty(&r)) << what;
    }
    EXPECT_EQ(selects(), "()");
}

// Three choices and a set check box in one parent, a choice in another.
TEST_F(Marks, AChoiceSelectedClearsItsSiblingChoices) {
    open("p", "s", ":position '(0 . 0) :size '(100 . 100)");
    open("q", "s", ":position '(0 . 100) :size '(100 . 100)");
    for (const char* name : {"c1", "c2", "c3"}) control("choice", name, "p", ":size '(20 . 60)");
    control("checkbox", "k", "p", ":position '(70 . 0) :size '(20 . 60)");
    control("choice", "c4", "q", ":size '(20 . 60)");
    send_to("k", "set-content t");
    send_to("c4", "set-content t");
    auto states = [&] {
        std::string s;
        for (const char* name : {"c1", "c2", "c3", "k", "c4"}) s += printed(send_to(name, "get-content")) + " ";
        return s;
    };
    send_to("c3", "set-content t");  // the front one
    EXPECT_EQ(states(), "() () t t t ");
    window_of(named("c1"))->set_content(no_value);  // the back one; no value selects
    EXPECT_EQ(states(), "t () () t t ");
    send_to("c1", "set-content nil");
    EXPECT_EQ(states(), "() () () t t ");
    // One already selected visits nobody.
    static_cast<ChoiceObject*>(window_of(named("c2")))->selected = 1;
    static_cast<ChoiceObject*>(window_of(named("c3")))->selected = 1;
    send_to("c2", "set-content t");
    EXPECT_EQ(states(), "() t t t t ");
    EXPECT_EQ(selects(), "()");
}
