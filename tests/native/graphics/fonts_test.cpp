// Font specs and records, the face table, the Windows fonts they become, and
// the select and restore pairs of a port.
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "graphics/graphic_object.h"
#include "library/equality.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class Fonts : public BootedTest {};

const std::string forty(40, 'f');

}  // namespace

TEST_F(Fonts, SpecsBecomeRecords) {
    struct Case {
        std::string spec;
        std::string face;
        int16_t size, style;
    } cases[] = {
        {"(0 12 0)", "MS Sans Serif", 12, 0},
        {"(4 9 1)", "Courier New", 9, 1},
        {"(11 9 0)", "Wingdings", 9, 0},
        {"(23 9 0)", "Wingdings", 9, 0},
        {"(24 9 0)", "System", 9, 0},
        // Outside the table: entry 1.
        {"(25 9 0)", "MS Sans Serif", 9, 0},
        {"(30 9 0)", "MS Sans Serif", 9, 0},
        {"(-1 9 0)", "MS Sans Serif", 9, 0},
        // The low 16 bits of each integer.
        {"(65540 65548 65665)", "Courier New", 12, 129},
        {"(\"Tahoma\" -3 40000)", "Tahoma", -3, -25536},
        {"(\"\" 10 0)", "", 10, 0},
        {"(\"" + forty + "\" 10 0)", forty.substr(0, 31), 10, 0},
        // A face neither string nor integer: a symbol's name, else entry 1.
        {"(Arial 10 0)", "Arial", 10, 0},
        {"(() 10 0)", "MS Sans Serif", 10, 0},
        {"(1.5 10 0)", "MS Sans Serif", 10, 0},
        {"((1 2) 10 0)", "MS Sans Serif", 10, 0},
        // Too short: nil where it falls short.
        {"(\"Symbol\")", "Symbol", 0, 0},
        {"()", "MS Sans Serif", 0, 0},
    };
    for (const Case& c : cases) {
        FontRecord r = font_record_from_spec(eval_text(("'" + c.spec).c_str()));
        EXPECT_EQ(std::string(r.face), c.face) << c.spec;
        EXPECT_EQ(r.face_length, c.face.size()) << c.spec;
        EXPECT_EQ(r.size, c.size) << c.spec;
        EXPECT_EQ(r.style, c.style) << c.spec;
    }
    EXPECT_EQ(std::string(font_record_from_spec(make_fixnum(3)).face), "MS Sans Serif");
}

TEST_F(Fonts, RecordsBecomeSpecsWithStringFaces) {
    FontRecord r = font_record_from_spec(eval_text("'(4 12 1)"));
    EXPECT_TRUE(values_equal(font_record_to_spec(r), eval_text("'(\"Courier New\" 12 1)")));
    set_font_record_size(r, -7);
    set_style_bits(r.style, 2, 3);  // italic for bold
    EXPECT_TRUE(values_equal(font_record_to_spec(r), eval_text("'(\"Courier New\" -7 2)")));
    face_for_font_number(r, 20);
    EXPECT_EQ(std::string(r.face), "Times New Roman");
    EXPECT_EQ(r.face_length, 15);
}

TEST_F(Fonts, StyleBitsMakeTheLogfont) {
    struct Case {
        int16_t style;
        LONG weight;
        BYTE italic, underline, strike_out;
    } cases[] = {
        {0, FW_NORMAL, 0, 0, 0},   {1, FW_BOLD, 0, 0, 0},   {2, FW_NORMAL, 1, 0, 0}, {4, FW_NORMAL, 0, 1, 0},
        {128, FW_NORMAL, 0, 0, 1}, {129, FW_BOLD, 0, 0, 1}, {8, FW_NORMAL, 0, 0, 0},  {-1, FW_BOLD, 1, 1, 1},
    };
    FontRecord r{};
    set_font_record_face(r, "System");
    r.size = 14;
    for (const Case& c : cases) {
        r.style = c.style;
        LOGFONTA f = logfont_from_font_record(r);
        EXPECT_EQ(f.lfHeight, -14);
        EXPECT_EQ(f.lfWidth, 0);
        EXPECT_EQ(f.lfWeight, c.weight) << c.style;
        EXPECT_EQ(f.lfItalic, c.italic) << c.style;
        EXPECT_EQ(f.lfUnderline, c.underline) << c.style;
        EXPECT_EQ(f.lfStrikeOut, c.strike_out) << c.style;
        EXPECT_EQ(f.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(f.lfOutPrecision | f.lfClipPrecision | f.lfQuality | f.lfPitchAndFamily, 0);
        EXPECT_STREQ(f.lfFaceName, "System");
    }
}

TEST_F(Fonts, SelectAndRestoreNestLastInFirstOut) {
    DibSurface surface(10, 10);
    GraphicObject object;
    PortOnDc port(&object, surface.dc());
    HDC dc = current_port.dc;
    FontRecord a = font_record_from_spec(eval_text("'(\"MS Sans Serif\" 12 0)"));
    FontRecord b = font_record_from_spec(eval_text("'(\"System\" 16 1)"));

    HFONT before_a = select_port_font(&object, dc, a);
    HFONT font_a = object.font;
    EXPECT_EQ(before_a, nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font_a);
    HFONT before_b = select_port_font(&object, dc, b);
    HFONT font_b = object.font;
    EXPECT_EQ(before_b, font_a);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font_b);
    LOGFONTA made;
    GetObjectA(font_b, sizeof made, &made);
    EXPECT_EQ(made.lfHeight, -16);
    EXPECT_EQ(made.lfWeight, FW_BOLD);

    restore_port_font(&object, dc, before_b);
    EXPECT_EQ(object.font, font_a);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font_a);
    restore_port_font(&object, dc, before_a);
    EXPECT_EQ(object.font, nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));

    // Kept: the same record selects the same font again, an equal record
    // with other bytes after the face's end too.
    FontRecord b_again = b;
    b_again.face[b_again.face_length + 1] = 'x';
    select_port_font(&object, dc, b_again);
    EXPECT_EQ(object.font, font_b);
    restore_port_font(&object, dc, nullptr);
    delete_kept_fonts();
    EXPECT_EQ(GetObjectType(font_a), 0u) << "deleted";
    EXPECT_EQ(GetObjectType(font_b), 0u) << "deleted";
}

// Past the fonts kept, each further record in use at once gets a font of
// its own, deleted by its restore; a kept one in use is never replaced.
TEST_F(Fonts, FontsInUseAreNeverReplaced) {
    delete_kept_fonts();
    DibSurface surface(10, 10);
    GraphicObject object;
    PortOnDc port(&object, surface.dc());
    HDC dc = current_port.dc;
    std::vector<HFONT> previous, made;
    for (int i = 0; i < KEPT_FONTS + 2; ++i) {
        std::string spec = "'(\"Arial\" " + std::to_string(8 + i) + " 0)";
        FontRecord r = font_record_from_spec(eval_text(spec.c_str()));
        previous.push_back(select_port_font(&object, dc, r));
        made.push_back(object.font);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), object.font);
    }
    for (int i = 0; i < KEPT_FONTS + 2; ++i) {
        for (int j = i + 1; j < KEPT_FONTS + 2; ++j) EXPECT_NE(made[i], made[j]);
    }
    for (int i = KEPT_FONTS + 1; i >= 0; --i) {
        restore_port_font(&object, dc, previous[i]);
        EXPECT_EQ(GetObjectType(made[i]), i < KEPT_FONTS ? static_cast<DWORD>(OBJ_FONT) : 0u) << i;
    }
    // Not in use any more: the least recently selected one is replaced.
    FontRecord other = font_record_from_spec(eval_text("'(\"Arial\" 40 0)"));
    select_port_font(&object, dc, other);
    restore_port_font(&object, dc, nullptr);
    EXPECT_EQ(GetObjectType(made[0]), 0u);
    EXPECT_EQ(GetObjectType(made[1]), static_cast<DWORD>(OBJ_FONT));
    delete_kept_fonts();
}

TEST_F(Fonts, APortFontIsPutBackOnEveryExit) {
    DibSurface surface(10, 10);
    GraphicObject object;
    PortOnDc port(&object, surface.dc());
    FontRecord r = font_record_from_spec(eval_text("'(\"System\" 16 0)"));
    HFONT made = nullptr;
    try {
        PortFont font(&object, r);
        made = object.font;
        throw thrower{nil, nil};
    } catch (const thrower&) {
    }
    EXPECT_EQ(object.font, nullptr);
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_FONT), GetStockObject(SYSTEM_FONT));
    // Given back while unwinding (the DC gone): the font is still given up.
    {
        PortFont font(&object, r);
        EXPECT_EQ(object.font, made);
        SelectObject(surface.dc(), GetStockObject(SYSTEM_FONT));
        current_port.dc = nullptr;
    }
    current_port.dc = surface.dc();
    EXPECT_EQ(object.font, nullptr);
}

TEST_F(Fonts, MetricsOfTheSelectedFont) {
    DibSurface surface(10, 10);
    GraphicObject object;
    PortOnDc port(&object, surface.dc());
    PortFont font(&object, font_record_from_spec(eval_text("'(\"MS Sans Serif\" 12 0)")));
    TEXTMETRICA metrics;
    GetTextMetricsA(surface.dc(), &metrics);
    EXPECT_EQ(port_line_height(), metrics.tmHeight);
    EXPECT_EQ(port_text_ascent(), metrics.tmAscent);
    EXPECT_GT(metrics.tmHeight, 0);
    EXPECT_EQ(line_height_in_dc(nullptr), 0);
}
