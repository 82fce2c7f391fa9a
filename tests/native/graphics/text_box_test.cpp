// Text boxes: the breaks against a reference that measures every prefix on
// its own, the line counts, and the boxes drawn through the port into a DIB
// section beside the same lines drawn with TextOutA at the places the
// alignment table gives (glyphs are GDI's either way; the layout is the
// test's own).
#include <ostream>
#include <string>
#include <vector>

#include "graphics/current_port.h"
#include "graphics/fonts.h"
#include "graphics/graphic_object.h"
#include "graphics/text_box.h"
#include "tests/support/graphics/dib_surface.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// A count of zero gives width 0 without asking GDI. The count must not exceed the length of s, as
// nothing here checks it.
int width_of(HDC dc, const std::string& s, size_t count) {
    SIZE size{0, 0};
    if (count) GetTextExtentPointA(dc, s.data(), static_cast<int>(count), &size);
    return size.cx;
}

// Equality covers both text and width, so a right break with a wrong width still fails. The stream
// operator lets a failed comparison print readable lines.
struct Line {
    std::string text;
    int width;
    bool operator==(const Line&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Line& l) { return out << '"' << l.text << "\" " << l.width; }
};

// The lines of a wrapped text, each prefix measured with its own call.
std::vector<Line> reference_lines(HDC dc, const std::string& text, int box) {
    // Each round takes one line and moves pos past it. A round consumes at least one character,
    // either text or a carriage return, so the loop ends.
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        std::string rest = text.substr(pos);
        size_t n = rest.find('\r');
        if (n == std::string::npos) n = rest.size();
        // The whole paragraph is the line unless some prefix turns out too wide. A space of 0
        // means no break point yet, which is unambiguous because index 0 is not recorded as one.
        size_t count = n, space = 0;
        for (size_t i = 0; i < n; ++i) {
            // The first character is accepted whatever its width. The test comes before the space
            // is recorded, so a space that itself overflows is no break point: if "ab cd" fits but
            // "ab cd " does not, the break falls back to index 2 and the line is "ab".
            if (i != 0 && width_of(dc, rest, i + 1) > box) {
                if (space) {
                    count = space;
                } else {
                    // A word wider than the box is not split; it runs on to the next space. The
                    // search covers all of rest, so a space found beyond the carriage return is
                    // cut back to n.
                    count = rest.find(' ', i);
                    if (count == std::string::npos || count > n) count = n;
                }
                break;
            }
            if (rest[i] == ' ' && i != 0) space = i;
        }
        lines.push_back({rest.substr(0, count), width_of(dc, rest, count)});
        size_t next = count;
        while (next < rest.size() && rest[next] == ' ') ++next;
        // One carriage return at most is taken, so a second one makes an empty line: "a\r\r" gives
        // "a" and "".
        if (next < rest.size() && rest[next] == '\r') ++next;
        pos += next;
    }
    return lines;
}

// Walks the text by consumed, not by count, because the spaces and carriage return at a break
// belong to no line's text. It relies on consumed being at least 1 and at most left; a zero would
// loop forever and a larger value would wrap the unsigned left.
std::vector<Line> wrapped_lines(HDC dc, const std::string& text, int box) {
    std::vector<Line> lines;
    const char* p = text.data();
    uint32_t left = static_cast<uint32_t>(text.size());
    while (left > 0) {
        TextLine line = next_wrapped_line(dc, p, left, box);
        lines.push_back({std::string(p, line.count), line.width});
        p += line.consumed;
        left -= line.consumed;
    }
    return lines;
}

// Guards the picture comparisons, since two blank surfaces would also compare equal.
bool has_ink(const DibSurface& s) {
    for (uint32_t p : s.pixels()) {
        if (p != WHITE) return true;
    }
    return false;
}

class TextBoxes : public ZonesTest {
protected:
    void SetUp() override {
        ZonesTest::SetUp();
        FontRecord r{};
        set_font_record_face(r, "MS Sans Serif");
        r.size = 12;
        LOGFONTA description = logfont_from_font_record(r);
        font = CreateFontIndirectA(&description);
        // Both surfaces get the same font, so one set of metrics and widths measured on expected
        // holds for drawn too.
        for (DibSurface* s : {&drawn, &expected}) SelectObject(s->dc(), font);
        GetTextMetricsA(expected.dc(), &metrics);
    }
    void TearDown() override {
        // A font must not be deleted while a DC still has it selected, so the stock font goes in
        // first.
        for (DibSurface* s : {&drawn, &expected}) SelectObject(s->dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        ZonesTest::TearDown();
    }

    void draw_box(const std::string& text, const RECT& r, int16_t code, bool single) {
        GraphicObject object;
        PortOnDc port(&object, drawn.dc());
        // Selected after the port has taken the DC, so that the box is laid out in the test's
        // font.
        SelectObject(drawn.dc(), font);
        draw_text_box(&object, text.data(), static_cast<uint32_t>(text.size()), r, code, single);
    }
    // The lines drawn directly, clipped to the rect, the first baseline at
    // top plus the ascent.
    void draw_expected(const std::vector<Line>& lines, const RECT& r, int top, int horizontal) {
        HDC dc = expected.dc();
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_BASELINE);
        int y = top + metrics.tmAscent;
        for (const Line& line : lines) {
            int w = r.right - r.left;
            // Centring truncates toward zero: in a width of 100, a line of 41 starts 29 pixels in.
            // A line wider than the box gets a negative offset when centred or right-aligned, and
            // the clip cuts it.
            int x = horizontal == 0 ? r.left : horizontal == 1 ? r.left + (w - line.width) / 2 : r.right - line.width;
            TextOutA(dc, x, y, line.text.data(), static_cast<int>(line.text.size()));
            y += metrics.tmHeight;
        }
        // Drops the clip again, or the next case's fill and drawing on this surface would be
        // confined to the old rect.
        SelectClipRgn(dc, nullptr);
    }

    HFONT font = nullptr;
    TEXTMETRICA metrics{};
    DibSurface drawn{240, 120};
    DibSurface expected{240, 120};
};

}  // namespace

TEST_F(TextBoxes, TheSameBreaksAsMeasuringEachPrefix) {
    std::string text;
    const char* words[] = {"a", "tolerance", "of", "Supercalifragilisticexpialidocious", "the", "box", "", "wraps",
                           "lines", "at", "spaces", "x"};
    for (int i = 0; i < 160; ++i) {
        // As 7 and 12 share no factor, twelve steps visit every word once. The empty word puts two
        // separators side by side.
        text += words[(i * 7) % 12];
        text += i % 23 == 22 ? "\r" : i % 11 == 10 ? "   " : " ";
    }
    HDC dc = expected.dc();
    for (int box : {1, 20, 57, 100, 250, 2000}) {
        EXPECT_EQ(wrapped_lines(dc, text, box), reference_lines(dc, text, box)) << "box " << box;
    }
    // The six carriage returns alone would make seven lines, so more than 40 shows that wrapping
    // really took place at this width.
    EXPECT_GT(reference_lines(dc, text, 57).size(), 40u);
}

TEST_F(TextBoxes, LineCounts) {
    HDC dc = expected.dc();
    // Box widths are derived from the measured word, so the cases do not depend on the font's
    // exact pixel sizes.
    const int word = width_of(dc, "word", 4);
    struct Case {
        std::string text;
        int box;
        int32_t lines;
    } cases[] = {
        {"", 100, 0},
        {"a\r", 100, 1},        // a final carriage return adds no line
        {"a\r\r", 100, 2},
        {"\rabc", 100, 2},
        {"word word", word + 2, 2},  // two words that do not fit side by side
        {"word word", 1000, 1},
        {"Supercalifragilisticexpialidocious", word, 1},  // one word wider than the box
        {"Supercalifragilisticexpialidocious and", word, 2},
        {"word    \rword", 1000, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapped_line_count(dc, c.text.data(), static_cast<uint32_t>(c.text.size()), c.box), c.lines)
            << '"' << c.text << "\" at " << c.box;
    }
    // Of the 8 characters, "word" and two spaces make the count of 6; the carriage return is
    // consumed but not counted, giving 7.
    TextLine trailing = next_wrapped_line(dc, "word  \rx", 8, 1000);
    EXPECT_EQ(trailing.count, 6u) << "spaces before a carriage return belong to their line";
    EXPECT_EQ(trailing.width, width_of(dc, "word  ", 6));
    EXPECT_EQ(trailing.consumed, 7u);
}

TEST_F(TextBoxes, EveryAlignmentCode) {
    const std::string text = "Hello world";
    HDC dc = expected.dc();
    const int box = width_of(dc, text, 5) + 4;  // "Hello" fits, "Hello world" does not
    const RECT r{20, 10, 20 + box, 100};
    std::vector<Line> lines = reference_lines(dc, text, r.right - r.left);
    ASSERT_EQ(lines.size(), 2u);
    const int block = 2 * metrics.tmHeight;
    const int top = r.top, middle = r.top + (r.bottom - r.top - block) / 2, bottom = r.bottom - block;
    // Codes up to 2 sit at the top, 3 to 6 in the middle and 7 upward at the bottom. Across, 0, 4
    // and 8 are left, 1, 5 and 9 centred, and the other codes tried are right-aligned.
    struct Case {
        int16_t code;
        int top, horizontal;  // 0 left, 1 centre, 2 right
    } cases[] = {
        {-1, top, 2},   {0, top, 0},    {1, top, 1},    {2, top, 2},    {3, middle, 2},  {4, middle, 0},
        {5, middle, 1}, {6, middle, 2}, {7, bottom, 2}, {8, bottom, 0}, {9, bottom, 1}, {10, bottom, 2},
        {300, bottom, 2},
    };
    for (const Case& c : cases) {
        drawn.fill(WHITE);
        expected.fill(WHITE);
        draw_box(text, r, c.code, false);
        draw_expected(lines, r, c.top, c.horizontal);
        ASSERT_TRUE(has_ink(expected));
        EXPECT_EQ(image_difference(drawn, expected), "") << "code " << c.code;
    }
}

TEST_F(TextBoxes, ABlockAsHighAsTheBoxStaysAtTheTop) {
    const std::string text = "one\rtwo\rthree";
    // Three lines in a box two lines high. Plain arithmetic would start code 5 half a line above
    // the box and code 8 a whole line above; both must start at r.top, with the third line
    // clipped.
    const RECT r{10, 10, 200, 10 + metrics.tmHeight * 2};
    std::vector<Line> lines = reference_lines(expected.dc(), text, r.right - r.left);
    for (int16_t code : {5, 8}) {
        drawn.fill(WHITE);
        expected.fill(WHITE);
        draw_box(text, r, code, false);
        draw_expected(lines, r, r.top, code == 5 ? 1 : 0);
        EXPECT_EQ(image_difference(drawn, expected), "") << "code " << code;
    }
}

TEST_F(TextBoxes, SingleLineCutToTheLongestPrefixThatFits) {
    HDC dc = expected.dc();
    const std::string text = "abcdefghij\rsecond line";
    // A prefix exactly as wide as the box still fits, and one pixel less drops its last character.
    // Even the widest box shows nothing after the carriage return.
    struct Case {
        int box;
        std::string shown;
    } cases[] = {
        {width_of(dc, text, 4), "abcd"},
        {width_of(dc, text, 4) - 1, "abc"},
        {width_of(dc, text, 1) - 1, "a"},  // at least one character
        {1000, "abcdefghij"},
    };
    for (const Case& c : cases) {
        const RECT r{10, 10, 10 + c.box, 60};
        drawn.fill(WHITE);
        expected.fill(WHITE);
        draw_box(text, r, 4, true);
        // In the middle as one line high.
        int top = r.top + (r.bottom - r.top - metrics.tmHeight) / 2;
        draw_expected({{c.shown, width_of(dc, c.shown, c.shown.size())}}, r, top, 0);
        ASSERT_TRUE(has_ink(expected));
        EXPECT_EQ(image_difference(drawn, expected), "") << c.shown;
    }
}

TEST_F(TextBoxes, ClippedToTheBoxAndTheClipPutBack) {
    const std::string text = "Supercalifragilisticexpialidocious";
    const RECT r{10, 10, 40, 60};
    draw_box(text, r, 0, false);
    // Drawn whole, clipped: ink inside the box, none right of it.
    bool inside = false, outside = false;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 240; ++x) {
            if (drawn.pixel(x, y) == WHITE) continue;
            (x >= r.left && x < r.right && y >= r.top && y < r.bottom ? inside : outside) = true;
        }
    }
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside);

    // GetClipRgn copies into a region that must already exist. It returns 0 when the DC has no
    // clip and 1 when it has copied one.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    {
        GraphicObject object;
        PortOnDc port(&object, drawn.dc());
        EXPECT_EQ(GetClipRgn(drawn.dc(), probe), 0);
        draw_text_box(&object, "x", 1, r, 0, false);
        EXPECT_EQ(GetClipRgn(drawn.dc(), probe), 0) << "no clip before, none after";
        // This clip only partly overlaps the box, so leaving their intersection selected would
        // fail the comparison. SelectClipRgn takes a copy, which keeps clip available for
        // comparing and leaves its deletion to the test.
        HRGN clip = CreateRectRgn(5, 5, 30, 30);
        SelectClipRgn(drawn.dc(), clip);
        draw_text_box(&object, "x", 1, r, 0, false);
        EXPECT_EQ(GetClipRgn(drawn.dc(), probe), 1);
        EXPECT_TRUE(EqualRgn(probe, clip));
        DeleteObject(clip);
    }
    DeleteObject(probe);
}
