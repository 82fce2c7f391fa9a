// Drawing, highlighting and the focus of text views, in the platform's
// fonts. Widths come from the same GDI calls on the same LOGFONT in a
// memory DC; a segment's glyphs are compared with the same TextOutA made
// directly at the point the widths give; everything else is probed in
// glyph-free places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/eval.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/text/text_fixture.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/style_tables.h"
#include "text/text_buffer.h"
#include "text/text_caret.h"
#include "text/text_drawing.h"
#include "text/text_editing.h"
#include "text/text_scrolling.h"
#include "text/text_selection.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/window_coordinates.h"

namespace tolvar::test {
namespace {

FontRecord face(const char* name, int16_t size, int16_t style = 0) {
    FontRecord f{};
    f.style = style;
    f.size = size;
    set_font_record_face(f, name);
    return f;
}

// What GDI says of a font in a memory DC.
struct Measured {
    int height, ascent;
    std::vector<int> widths;
};

Measured measured(const FontRecord& f) {
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTA description = logfont_from_font_record(f);
    HFONT font = CreateFontIndirectA(&description);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    Measured m{metrics.tmHeight, metrics.tmAscent, std::vector<int>(256)};
    GetCharWidthA(dc, 0, 255, m.widths.data());
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    return m;
}

int width_of(const Measured& m, const std::string& s) {
    int w = 0;
    for (unsigned char c : s) w += m.widths[c];
    return w;
}

// The text as GDI draws it at a point, on the baseline.
void draw_directly(DibSurface& surface, const FontRecord& f, int x, int baseline, const std::string& s,
                   COLORREF colour = RGB(0, 0, 0)) {
    HDC dc = surface.dc();
    LOGFONTA description = logfont_from_font_record(f);
    HFONT font = CreateFontIndirectA(&description);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE);
    SetTextColor(dc, colour);
    TextOutA(dc, x, baseline, s.data(), static_cast<int>(s.size()));
    SelectObject(dc, previous);
    DeleteObject(font);
}

class Drawing : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        use_platform_fonts();
        open_text_tree();
        t = open_text("t", ":font '(\"DejaVu Sans\" 12 0)");
    }
    // The text in the view's font, then `more` typed in another.
    void two_faces(const std::string& first, const FontRecord& other, const std::string& more) {
        set_text(*t, first);
        text_set_selection(*t, t->length, t->length);
        text_intern_style(*t, -1, other);
        type(*t, more);
        text_end_edit_run(*t);
        text_set_typing_style(*t, -1);
    }
    // Draws lines first to last of the text on a surface as the view would.
    void draw(DibSurface& surface, int32_t first, int32_t last) {
        PortOnDc port(t, surface.dc());
        text_draw_lines(*t, first, 0, last, POINT{0, 0});
    }
    TextObject* t = nullptr;
};

// One TextOutA per run at the x the widths give, on the line's baseline,
// each in its own font and colour.
TEST_F(Drawing, SegmentsAreWhereTheWidthsPutThem) {
    FontRecord sans = face("DejaVu Sans", 12), serif = face("DejaVu Serif", 16, STYLE_BOLD);
    two_faces("Hello ", serif, "world");
    Measured a = measured(sans), b = measured(serif);
    ASSERT_EQ(t->line_count, 1);
    const int32_t* p = text_line_char_positions(*t, 0);
    EXPECT_EQ(p[6], width_of(a, "Hello "));
    EXPECT_EQ(p[11], width_of(a, "Hello ") + width_of(b, "world"));
    int ascent = std::max(a.ascent, b.ascent);
    EXPECT_EQ(t->lines[0].ascent, ascent);
    EXPECT_EQ(t->lines[0].height, std::max(a.ascent, b.ascent) + std::max(a.height - a.ascent, b.height - b.ascent));

    DibSurface drawn(200, 150), expected(200, 150);
    draw(drawn, 0, 0);
    draw_directly(expected, sans, 0, ascent, "Hello ");
    draw_directly(expected, serif, width_of(a, "Hello "), ascent, "world");
    EXPECT_EQ(image_difference(drawn, expected), "");
}

// A superscript run is drawn higher than the baseline by its shift, a
// subscript lower; a run's colour is its own.
TEST_F(Drawing, SuperscriptsAndSubscriptsAreShifted) {
    FontRecord sans = face("DejaVu Sans", 12);
    Measured a = measured(sans);
    for (int16_t bit : {STYLE_SUPERSCRIPT, STYLE_SUBSCRIPT}) {
        FontRecord shifted = face("DejaVu Sans", 12, bit);
        two_faces("x", shifted, "2");
        t->runs[1].color = RGBColor{65535, 0, 0};
        int shift = bit == STYLE_SUPERSCRIPT ? -(a.height / 3) : a.height / 3;
        EXPECT_EQ(t->styles[t->runs[1].style].shift, shift);
        DibSurface drawn(200, 150), expected(200, 150);
        draw(drawn, 0, 0);
        int baseline = t->lines[0].ascent;
        draw_directly(expected, sans, 0, baseline, "x");
        draw_directly(expected, shifted, a.widths['x'], baseline + shift, "2", RGB(255, 0, 0));
        EXPECT_EQ(image_difference(drawn, expected), "") << bit;
    }
}

// A right-justified line is drawn where hit testing finds its characters.
TEST_F(Drawing, AJustifiedLineIsWhereHitTestingFindsIt) {
    set_text(*t, "abc def");
    ParagraphFormat right = text_default_paragraph();
    right.justification = JUSTIFY_RIGHT;
    set_paragraph(*t, right);
    Measured a = measured(face("DejaVu Sans", 12));
    int start = t->wrap_width - width_of(a, "abc def") - 1;
    for (int column = 0; column < 7; ++column) {
        int x = start + width_of(a, std::string("abc def").substr(0, column));
        EXPECT_EQ(text_offset_at_point(*t, x + 1, 5), column);
    }
    DibSurface drawn(200, 150), expected(200, 150);
    draw(drawn, 0, 0);
    draw_directly(expected, face("DejaVu Sans", 12), start, t->lines[0].ascent, "abc def");
    EXPECT_EQ(image_difference(drawn, expected), "");
}

// Pictures are drawn once each at their boxes: one at offset 0, one after
// a TAB, and two side by side.
TEST_F(Drawing, EveryPictureIsDrawnAtItsBox) {
    set_text(*t, "\tx\t\t\t\ty");
    Handle red = make_picture(20, 10, 65535, 0, 0);
    Handle blue = make_picture(20, 10, 0, 0, 65535);
    for (int32_t at : {0, 3, 4, 5}) text_add_picture(*t, at % 2 ? red : blue, at, at + 1, VALIGN_TOP);
    text_rewrap(*t, 0);
    DibSurface drawn(200, 150);
    draw(drawn, 0, t->line_count - 1);
    for (int32_t k = 0; k < t->picture_count; ++k) {
        POINT box = text_picture_box(*t, k);
        uint32_t colour = t->pictures[k].position % 2 ? rgb_pixel(255, 0, 0) : rgb_pixel(0, 0, 255);
        EXPECT_EQ(drawn.pixel(box.x + 10, box.y + 5), colour) << "picture at " << t->pictures[k].position;
    }
    DisposeHandle(red);
    DisposeHandle(blue);
}

// A selection over three lines is three rectangles: the end of the first
// line, the whole second, the start of the third.
TEST_F(Drawing, ASelectionOverThreeLinesIsThreeRectangles) {
    set_text(*t, "aaa\rbbb\rccc\rddd");
    TextPlace a = text_place_of_offset(*t, 1), b = text_place_of_offset(*t, 9);
    DibSurface surface(200, 150);
    {
        PortOnDc port(t, surface.dc());
        text_paint_highlight(*t, a, b, true);
    }
    int h = t->lines[0].height;
    int ax = text_line_column_to_point(*t, 0, 1, LINE_TOP).x, bx = text_line_column_to_point(*t, 2, 1, LINE_TOP).x;
    struct Probe {
        int x, y;
        bool inverted;
    };
    for (Probe p : {Probe{ax - 1, h / 2, false}, Probe{ax + 1, h / 2, true}, Probe{190, h / 2, true},
                    Probe{1, h + h / 2, true}, Probe{190, h + h / 2, true}, Probe{1, 2 * h + h / 2, true},
                    Probe{bx - 1, 2 * h + h / 2, true}, Probe{bx + 1, 2 * h + h / 2, false},
                    Probe{1, 3 * h + h / 2, false}}) {
        EXPECT_EQ(surface.pixel(p.x, p.y), p.inverted ? BLACK : WHITE) << p.x << "," << p.y;
    }
}

// Losing the focus invalidates the highlight and takes the caret; gaining
// it back invalidates it again and makes the caret at the insertion point,
// or far off when that is outside the view.
TEST_F(Drawing, FocusLostAndRegained) {
    set_text(*t, "one two\rthree");
    set_focus_window(t);
    EXPECT_TRUE(t->focused);
    text_set_selection(*t, 4, 4);
    ASSERT_TRUE(t->caret_created);
    POINT caret;
    GetCaretPos(&caret);
    EXPECT_EQ(caret.x, text_line_column_to_point(*t, 0, 4, LINE_TOP).x);
    EXPECT_EQ(caret.y, text_line_y(*t, 0, LINE_TOP));

    text_set_selection(*t, 4, 10);
    EXPECT_FALSE(t->caret_created);
    RECT line = {t->view_rect.left, text_line_y(*t, 0, LINE_TOP), t->view_rect.right, text_line_y(*t, 1, LINE_BOTTOM)};
    RECT in_system = map_rect_between_windows(t, t->system_window, line);
    for (bool focus : {false, true}) {
        ValidateRect(t->system_window->hwnd, nullptr);
        set_focus_window(focus ? t : nullptr);
        EXPECT_EQ(t->focused, focus);
        RECT update = update_rect(t->system_window->hwnd);
        EXPECT_TRUE(update.left <= in_system.left && update.top <= in_system.top && update.right >= in_system.right &&
                    update.bottom >= in_system.bottom)
            << focus;
    }
    set_focus_window(nullptr);
    text_set_selection(*t, 13, 13);
    set_focus_window(t);
    ASSERT_TRUE(t->caret_created);
    t->scroll_v = 100;
    text_place_caret(*t);
    GetCaretPos(&caret);
    EXPECT_EQ(caret.x, -10000);
    EXPECT_EQ(caret.y, -10000);
    t->scroll_v = 0;
    set_focus_window(nullptr);
    EXPECT_FALSE(t->caret_created);
}

// Full-line-only: the line the view's bottom cuts is not painted, and
// setting the flag invalidates it.
TEST_F(Drawing, FullLineOnly) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "WWWWWWWWWWWWWWWW\r";
    set_text(*t, text);
    int h = t->lines[0].height;
    int cut = (t->view_rect.bottom - t->view_rect.top) / h;
    ASSERT_GT((t->view_rect.bottom - t->view_rect.top) % h, 2) << "no line is cut";
    auto inked = [&] {
        RedrawWindow(t->system_window->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        POINT at = map_point_between_windows(t, t->system_window, POINT{0, cut * h});
        for (int y = at.y; y < at.y + (t->view_rect.bottom - t->view_rect.top) % h; ++y) {
            for (int x = at.x; x < at.x + 60; ++x) {
                if (screen_pixel(t->system_window->hwnd, x, y) != WHITE) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inked());
    ValidateRect(t->system_window->hwnd, nullptr);
    text_set_full_line_only(*t, true);
    RECT update = update_rect(t->system_window->hwnd);
    POINT top = map_point_between_windows(t, t->system_window, POINT{0, cut * h});
    EXPECT_EQ(update.top, top.y);
    EXPECT_FALSE(inked());
}

// On a print port each segment goes on where the device put the last:
// for plain runs that is where the screen draws them.
TEST_F(Drawing, APrintPortGoesOnAtTheDevicePosition) {
    FontRecord serif = face("DejaVu Serif", 16);
    two_faces("Print ", serif, "me\tnow");
    DibSurface screen(200, 150), printed(200, 150);
    draw(screen, 0, 0);
    {
        PortOnDc port(t, printed.dc());
        current_port.print_port = t;
        text_draw_lines(*t, 0, 0, 0, POINT{0, 0});
        current_port.print_port = nullptr;
    }
    EXPECT_EQ(image_difference(printed, screen), "");
}

// Scrolling: to the insertion point, and under a click zone by whole view
// heights, with drawing off meanwhile.
TEST_F(Drawing, Scrolling) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line\r";
    set_text(*t, text);
    int h = t->lines[0].height, view = t->view_rect.bottom - t->view_rect.top;
    text_set_selection(*t, 5 * 30, 5 * 30);
    text_scroll_to_insertion(*t);
    EXPECT_EQ(t->scroll_v, 31 * h - view);
    text_set_selection(*t, 0, 0);
    text_scroll_to_insertion(*t);
    EXPECT_EQ(t->scroll_v, 0);

    t->set_click_zone(eval_text("'((0 . 0) (0 . 200) (150 . 200) (150 . 0))"));
    t->scroll(0, 1, false);
    EXPECT_EQ(t->scroll_v, view);
    EXPECT_EQ(t->drawing, 1);
    t->scroll(0, -1, false);
    EXPECT_EQ(t->scroll_v, 0);
    t->scroll(0, -1, false);
    EXPECT_EQ(t->scroll_v, 0);
    t->scroll(30, 0, false);
    EXPECT_EQ(t->scroll_h, 0);
}

}  // namespace
}  // namespace tolvar::test
