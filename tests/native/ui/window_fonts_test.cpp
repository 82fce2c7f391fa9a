// The font methods of windows: metrics and widths against GDI's measures of
// the same fonts, the font of the current port, with-font on every exit,
// wrapped heights in the window's own font, a text box drawn in a view,
// and the errors of a window that is not opened.
#include <string>

#include "core/eval.h"
#include "core/seams.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/ui/window_tree_fixture.h"
#include "ui/window/window_fonts.h"
#include "ui/window/window_port.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// GDI's own measures of a font, on a DC of the screen.
struct Measured {
    TEXTMETRICA metrics{};
    int width = 0;      // of the text
    int char_a = 0;     // of "A"
};

Measured measure(const char* face, int16_t size, int16_t style, const std::string& text = "Hello") {
    FontRecord r{};
    set_font_record_face(r, face);
    r.size = size;
    r.style = style;
    LOGFONTA description = logfont_from_font_record(r);
    HFONT font = CreateFontIndirectA(&description);
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    Measured m;
    GetTextMetricsA(dc, &m.metrics);
    SIZE size_of{0, 0};
    GetTextExtentPointA(dc, text.data(), static_cast<int>(text.size()), &size_of);
    m.width = size_of.cx;
    GetCharWidthA(dc, 'A', 'A', &m.char_a);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return m;
}

int answer(const std::string& form) { return fixnum_payload(eval_text(form.c_str())); }

class WindowFonts : public WindowTreeTest {
protected:
    void SetUp() override {
        WindowTreeTest::SetUp();
        make_tree();
        set_symbol_global_value(sym("v"), view->language_object);
    }
};

}  // namespace

TEST_F(WindowFonts, MetricsOfASpecAreGdisMeasures) {
    struct Case {
        const char* spec;
        const char* face;
        int16_t size, style;
    } cases[] = {
        {"(\"MS Sans Serif\" 12 0)", "MS Sans Serif", 12, 0},
        {"(5 16 1)", "System", 16, 1},
        {"(\"Courier\" 20 2)", "Courier", 20, 2},
    };
    for (const Case& c : cases) {
        Measured m = measure(c.face, c.size, c.style);
        EXPECT_EQ(answer(std::string("(send v get-line-height '") + c.spec + ")"), m.metrics.tmHeight) << c.spec;
        EXPECT_EQ(answer(std::string("(send v get-line-ascent '") + c.spec + ")"), m.metrics.tmAscent) << c.spec;
        EXPECT_EQ(answer(std::string("(send v string-width \"Hello\" '") + c.spec + ")"), m.width) << c.spec;
        EXPECT_EQ(current_port.dc, nullptr) << "the port is put back";
        EXPECT_EQ(view->font, nullptr);
    }
    // Two sizes of a face differ, so the spec is not ignored.
    EXPECT_NE(measure("MS Sans Serif", 12, 0).metrics.tmHeight, measure("MS Sans Serif", 24, 0).metrics.tmHeight);
    // A window with no native window is measured on the display.
    eval_text("(define u (make-instance obj-window))");
    eval_text("(send u link-object)");
    EXPECT_EQ(answer("(send u get-line-height '(\"System\" 16 1))"), measure("System", 16, 1).metrics.tmHeight);
}

TEST_F(WindowFonts, WithNilTheFontOfTheCurrentPort) {
    Measured system16 = measure("System", 16, 0);
    Value answers = eval_text(
        "(send v with-drawing (lambda () (send v with-font '(\"System\" 16 0) (lambda ()"
        " (list (send v get-line-height nil) (send v get-line-ascent nil) (send v string-width \"Hello\" nil)"
        "  (send v char-width 65) (send v char-width 321))))))");
    int expected[] = {system16.metrics.tmHeight, system16.metrics.tmAscent, system16.width, system16.char_a,
                      system16.char_a};
    for (int e : expected) {
        ASSERT_TRUE(is_pair(answers));
        EXPECT_EQ(fixnum_payload(car(answers)), e);
        answers = cdr(answers);
    }
    // Outside any drawing the font with-font set is measured all the same.
    EXPECT_EQ(answer("(send v with-font '(\"System\" 16 0) (lambda () (send v get-line-height nil)))"),
              system16.metrics.tmHeight);
}

TEST_F(WindowFonts, WithFontNestsAndIsPutBackOnEveryExit) {
    Measured outer = measure("MS Sans Serif", 12, 0), inner = measure("System", 16, 0);
    ASSERT_NE(outer.metrics.tmHeight, inner.metrics.tmHeight);
    Value heights = eval_text(
        "(send v with-drawing (lambda () (send v with-font '(\"MS Sans Serif\" 12 0) (lambda ()"
        " (list (send v with-font '(\"System\" 16 0) (lambda () (send v get-line-height nil)))"
        "  (catch 'out (send v with-font '(\"System\" 16 0) (lambda () (throw 'out 0))))"
        "  (send v get-line-height nil))))))");
    EXPECT_EQ(fixnum_payload(car(heights)), inner.metrics.tmHeight);
    EXPECT_EQ(fixnum_payload(car(cdr(cdr(heights)))), outer.metrics.tmHeight) << "after the throw: the outer font";
    EXPECT_EQ(view->font, nullptr);

    // An error unwinds through the port and the font.
    {
        seam::SeamGuard<void (*)()> reporter(seam::release_current_port, release_current_port);
        expect_error(2, make_fixnum(5), [] {
            eval_text("(send v with-drawing (lambda () (send v with-font '(5 16 0) (lambda () (car 5)))))");
        });
    }
    EXPECT_EQ(view->font, nullptr);
    EXPECT_EQ(current_port.dc, nullptr);
}

TEST_F(WindowFonts, AMeasureDuringThePaintKeepsItsClip) {
    eval_text(
        "(send v with-drawing (lambda () (send v clip-rect '(0 0 10 10))"
        " (send v get-line-height '(\"System\" 16 0)) (send v string-width \"x\" '(5 12 0))"
        " (send v paint-rect 0 0 50 50)))");
    EXPECT_EQ(screen_pixel(system->hwnd, 40 + 5, 20 + 5), BLACK);
    EXPECT_EQ(screen_pixel(system->hwnd, 40 + 20, 20 + 20), WHITE);
}

TEST_F(WindowFonts, WrappedHeightsInTheWindowsFont) {
    view->window_font = font_record_from_spec(eval_text("'(\"MS Sans Serif\" 12 0)"));
    Measured m = measure("MS Sans Serif", 12, 0, "word");
    const int h = m.metrics.tmHeight;
    struct Case {
        std::string text;
        int width;
        int lines;
    } cases[] = {
        {"\"\"", 100, 0},
        {"(string-append \"a\" (char 13))", 100, 1},
        {"\"word word\"", m.width + 2, 2},
        {"\"word word\"", 3 * m.width, 1},
        {"\"Supercalifragilisticexpialidocious\"", m.width, 1},
        {"12345", 1000, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answer("(send v get-text-height " + c.text + " " + std::to_string(c.width) + ")"), c.lines * h)
            << c.text;
    }
    EXPECT_EQ(current_port.dc, nullptr);
}

TEST_F(WindowFonts, TextBoxDrawsInTheView) {
    eval_text(
        "(send v with-drawing (lambda () (send v with-font '(\"MS Sans Serif\" 12 0) (lambda ()"
        " (send v text-box \"Hello world, and more\" '(10 10 60 90) 0 nil)))))");
    // Ink inside the box (the view is at (40, 20) in its system window),
    // none beside it.
    bool inside = false, outside = false;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (screen_pixel(system->hwnd, 40 + x, 20 + y) == WHITE) continue;
            (x >= 10 && x < 60 && y >= 10 && y < 90 ? inside : outside) = true;
        }
    }
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside);
}

TEST_F(WindowFonts, AWindowNotOpenedRefuses) {
    Value unopened = eval_text("(define n (make-instance obj-window))");
    unopened = symbol_global_value(sym("n"));
    for (const char* form :
         {"(send n with-font '(0 12 0) (lambda () 1))", "(send n get-line-height nil)", "(send n get-line-ascent nil)",
          "(send n char-width 65)", "(send n string-width \"a\" nil)", "(send n get-text-height \"a\" 10)",
          "(send n text-box \"a\" '(0 0 10 10) 0 nil)"}) {
        expect_error(2, unopened, [&] { eval_text(form); });
    }
}
