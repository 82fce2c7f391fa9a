// A window's look: push-button outlines drawn by a paint and read back from
// the screen against lines computed here, the click-zone frames against
// the same GDI figures, what the setters invalidate, titles, and a pixel
// read back.
#include <string>

#include "core/eval.h"
#include "core/strings.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/painting_fixture.h"
#include "ui/window/window_appearance.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class WindowAppearance : public PaintingTest {
protected:
    // The system window's client area after a whole repaint.
    void painted(DibSurface& screen) {
        repaint(sys);
        capture(sys, screen);
    }
};

constexpr int W = 200, H = 100;
constexpr uint32_t BLUE = rgb_pixel(0, 0, 255);
constexpr uint32_t GREY = rgb_pixel(136, 136, 136);

// Lines through the points, each end included, as the port draws them.
void strokes(ReferenceImage& image, std::initializer_list<POINT> points, uint32_t colour) {
    const POINT* p = points.begin();
    for (size_t i = 1; i < points.size(); ++i) image.line(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, colour);
}

// GDI's lines through the points with the last point drawn too: a segment
// as the port draws it, point lists in (v . h).
void gdi_strokes(HDC dc, std::initializer_list<POINT> points) {
    Polyline(dc, points.begin(), static_cast<int>(points.size()));
    for (POINT p : points) SetPixel(dc, p.x, p.y, 0);
}

}  // namespace

TEST_F(WindowAppearance, PushButtonOutlines) {
    open_shown_tree();
    shown("b", "s", ":position '(0 . 0) :size '(100 . 200) :erase? t :color '(0 0 65535)");
    struct Case {
        bool pressed, thick, thick_top_left, is_default;
    } cases[] = {
        {false, false, false, false},
        {true, false, false, true},
        {false, true, false, false},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        auto flag = [](bool b) { return b ? " t" : " nil"; };
        eval_text(("(set! paint-action (lambda (_n) (if (eq? _n 'b) (send (self) draw-push-button" +
                   std::string(flag(c.pressed)) + flag(c.thick) + flag(c.thick_top_left) + flag(c.is_default) +
                   "))))")
                      .c_str());
        DibSurface screen(W, H);
        painted(screen);
        ReferenceImage expected(W, H, BLUE);
        strokes(expected, {{1, 0}, {W - 2, 0}}, BLACK);
        strokes(expected, {{W - 1, 1}, {W - 1, H - 2}}, BLACK);
        strokes(expected, {{0, 1}, {0, H - 2}}, BLACK);
        strokes(expected, {{1, H - 1}, {W - 2, H - 1}}, BLACK);
        int i = 1;
        if (c.is_default) {
            strokes(expected, {{1, 1}, {W - 2, 1}, {W - 2, H - 2}, {1, H - 2}, {1, 1}}, BLACK);
            i = 2;
        }
        uint32_t light = c.pressed ? GREY : WHITE, shadow = c.pressed ? WHITE : GREY;
        strokes(expected, {{W - 1 - i, i}, {i, i}, {i, H - 1 - i}}, light);
        if (c.thick && c.thick_top_left) {
            strokes(expected, {{W - 2 - i, i + 1}, {i + 1, i + 1}, {i + 1, H - 2 - i}}, light);
        }
        strokes(expected, {{W - 1 - i, i}, {W - 1 - i, H - 1 - i}, {i, H - 1 - i}}, shadow);
        if (c.thick) strokes(expected, {{W - 2 - i, i + 1}, {W - 2 - i, H - 2 - i}, {i + 1, H - 2 - i}}, shadow);
        EXPECT_EQ(image_difference(screen, expected), "")
            << c.pressed << c.thick << c.thick_top_left << c.is_default;
    }
    // The foreground colour it found is left.
    EXPECT_EQ(printed(send_to("b", "get-color-fore")), "(0 0 0)");
}

TEST_F(WindowAppearance, AClickZoneIsFramedAsItsFigure) {
    open_shown_tree();
    WindowObject* v = shown("v", "s", ":position '(0 . 0) :size '(100 . 200) :frame? t");
    struct Case {
        const char* zone;
        void (*figure)(HDC);
    } cases[] = {
        {"'(10 20 60 50)", [](HDC dc) {
             SelectObject(dc, GetStockObject(NULL_BRUSH));
             Ellipse(dc, 10, 20, 60, 50);
         }},
        {"'((5 . 10) 40 . 30)", [](HDC dc) { gdi_strokes(dc, {{10, 5}, {30, 40}}); }},
        {"'((5 . 5) (5 . 50) (40 . 30))", [](HDC dc) { gdi_strokes(dc, {{5, 5}, {50, 5}, {30, 40}, {5, 5}}); }},
    };
    for (const Case& c : cases) {
        v->click_zone = eval_text(c.zone);
        DibSurface screen(W, H), expected(W, H);
        painted(screen);
        c.figure(expected.dc());
        GdiFlush();
        EXPECT_EQ(image_difference(screen, expected), "") << c.zone;
    }
    v->click_zone = nil;
}

TEST_F(WindowAppearance, WhatTheSettersGiveToRedraw) {
    open_shown_tree();
    shown("v", "s", ":position '(10 . 20) :size '(30 . 40) :color '(0 0 65535)");
    struct Case {
        const char* call;
        bool invalidates;
    } cases[] = {
        {"set-color '(0 0 65535)", false},
        {"set-color '(0 65535 0)", true},
        {"set-color-fore '(0 0 0)", true},
        {"set-frame? t", true},
        {"set-erase? nil", true},
        {"set-opaque? t", true},
        {"set-font '(\"Arial\" 12 0)", true},
    };
    RECT view_area{20, 10, 60, 40};
    for (const Case& c : cases) {
        validate_all(sys->hwnd);
        send_to("v", c.call);
        RECT r = update_rect(sys->hwnd);
        if (c.invalidates) EXPECT_TRUE(EqualRect(&r, &view_area)) << c.call;
        else EXPECT_TRUE(IsRectEmpty(&r)) << c.call;
    }
}

TEST_F(WindowAppearance, TitlesTellTheObjectTheOldOne) {
    open_shown_tree();
    WindowObject* v = shown("v", "s", ":position '(10 . 20) :size '(30 . 40)");
    events();
    send_to("s", "set-title \"news\"");
    char caption[32] = {};
    GetWindowTextA(sys->hwnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "news");
    EXPECT_EQ(events(), "((title-update s \"w\"))");
    // A view without update: told, nothing redrawn.
    validate_all(sys->hwnd);
    v->set_title(make_string_from_c("inside"), 0);
    EXPECT_EQ(events(), "((title-update v \"w\"))");
    RECT r = update_rect(sys->hwnd);
    EXPECT_TRUE(IsRectEmpty(&r));
    send_to("v", "set-title \"again\"");
    r = update_rect(sys->hwnd);
    EXPECT_FALSE(IsRectEmpty(&r));
    EXPECT_EQ(events(), "((title-update v \"inside\"))");
}

TEST_F(WindowAppearance, APixelReadsEachChannelTimes256) {
    open_shown_tree();
    shown("v", "s", ":position '(0 . 0) :size '(10 . 10) :erase? t :color '(65535 0 32768)");
    pump_paints();
    EXPECT_EQ(printed(send_to("v", "get-pixel 2 2")), "(65280 0 32768)");
    EXPECT_EQ(printed(send_to("s", "get-pixel 50 50")), "(65280 65280 65280)");
}
