// Line layout over the fixture's fixed metrics (size 12: 'a' 6, the space
// 4, 'W' 12, '.' 3, height 15, ascent 12): tabs, breaks, heights,
// justification, zones and the geometry of lines.
#include <gtest/gtest.h>

#include <vector>

#include "core/eval.h"
#include "core/rooted_value.h"
#include "tests/support/forms.h"
#include "tests/support/text/text_fixture.h"
#include "text/line_geometry.h"
#include "text/line_layout.h"
#include "text/line_table.h"
#include "text/linked_objects.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/style_tables.h"
#include "text/text_buffer.h"

namespace tolvar::test {
namespace {

class Layout : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        open_text_tree();
        t = open_text("t");
    }
    // The text wrapped at the width, and where its lines start.
    std::vector<int32_t> starts(const std::string& text, int32_t width) {
        t->wrap_width = width;
        set_text(*t, text);
        std::vector<int32_t> s;
        for (int32_t l = 0; l < t->line_count; ++l) s.push_back(t->lines[l].start);
        return s;
    }
    TextObject* t = nullptr;
};

ParagraphFormat with_stops(std::initializer_list<std::pair<int16_t, uint8_t>> stops) {
    ParagraphFormat f = text_default_paragraph();
    int i = 0;
    for (auto [x, kind] : stops) {
        f.tab_stops[i] = x;
        f.tab_kinds[i++] = kind;
    }
    return f;
}

TEST_F(Layout, TabStops) {
    struct Case {
        ParagraphFormat format;
        const char* after;  // the text after the TAB
        int32_t x, to;
    };
    ParagraphFormat margin = text_default_paragraph();
    margin.left_margin = 30;
    ParagraphFormat no_grid = text_default_paragraph();
    no_grid.default_tab = 0;
    const Case cases[] = {
        {with_stops({{50, 0}, {100, 0}}), "", 10, 50},
        {with_stops({{50, 0}, {100, 0}}), "", 60, 100},
        {with_stops({{50, 0}, {100, 0}}), "", 110, 124},
        {margin, "", 0, 30},
        {with_stops({{200, 1}}), "aaaaaaaaaa", 0, 140},
        {with_stops({{200, 1}}), "aaaaaaaaaa", 150, 152},
        {with_stops({{200, 46}}), "12.5", 0, 188},
        {with_stops({{200, 2}}), "aaaaaaaaaa", 0, 170},
        {with_stops({{200, 1}}), "aa\tbbbb", 0, 188},
        {no_grid, "", 10, 24},
    };
    for (const Case& c : cases) {
        set_text(*t, std::string("\t") + c.after);
        EXPECT_EQ(text_tab_stop_x(*t, c.x, c.format, 1), c.to) << c.after << " from " << c.x;
    }
}

TEST_F(Layout, Breaks) {
    struct Case {
        const char* text;
        int32_t width;
        std::vector<int32_t> starts;
    };
    const Case cases[] = {
        {"aaaa bbbb", 40, {0, 5}},
        {"aaaa :bbb", 40, {0, 7}},
        {"aaaa ;bbb", 40, {0, 7}},
        {"aaaa !bbb", 40, {0, 7}},
        {"aaaa ?bbb", 40, {0, 7}},
        {"aa\tbbbbbbb", 40, {0, 3, 9}},
        {"aaaaaaaaaa", 40, {0, 6}},
        {"WW", 10, {0, 1}},
        {"ab\rcd", 400, {0, 3}},
        {"ab\x03" "cd", 400, {0, 3}},
        {"", 400, {0}},
        {"ab\r", 400, {0, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(starts(c.text, c.width), c.starts) << c.text;
    // A soft line leaves out the space it wrapped at; the last counts all.
    starts("aaaa bbbb", 40);
    EXPECT_EQ(text_line_length(*t, 0), 4);
    EXPECT_EQ(text_line_length(*t, 1), 4);
    EXPECT_EQ(t->lines[0].kind, BREAK_SOFT);
    EXPECT_EQ(t->lines[1].kind, BREAK_HARD);
}

// Every line takes a character, however narrow the zone or wide the
// margins.
TEST_F(Layout, EveryLineTakesACharacter) {
    t->set_click_zone(eval_text("'((0 . 0) (0 . 2) (150 . 2) (150 . 0))"));
    EXPECT_EQ(starts("abc", 200), (std::vector<int32_t>{0, 1, 2}));
    t->set_click_zone(nil);
    ParagraphFormat wide = text_default_paragraph();
    wide.left_margin = 300;
    wide.first_margin = 300;
    set_text(*t, "abc");
    set_paragraph(*t, wide);
    EXPECT_EQ(t->line_count, 3);
    EXPECT_EQ(t->lines[2].start, 2);
}

// Only a polygon of three points or more in a view with a height is a
// zone; it repeats every view height.
TEST_F(Layout, Zones) {
    t->set_click_zone(eval_text("'((0 . 0) (0 . 60))"));
    EXPECT_FALSE(text_has_zone(*t));
    t->set_click_zone(eval_text("'(0 0 100 100)"));
    EXPECT_FALSE(text_has_zone(*t));
    // 60 wide on rows 0 to 74, 120 below; the view is 150 high.
    t->set_click_zone(eval_text("'((0 . 0) (0 . 60) (75 . 60) (75 . 120) (400 . 120) (400 . 0))"));
    EXPECT_TRUE(text_has_zone(*t));
    EXPECT_EQ(starts(std::string(165, 'a'), 400),
              (std::vector<int32_t>{0, 10, 20, 30, 40, 50, 70, 90, 110, 130, 150, 160}));
    RECT flat = t->view_rect;
    t->view_rect.bottom = t->view_rect.top;
    EXPECT_FALSE(text_has_zone(*t));
    t->view_rect = flat;
}

TEST_F(Layout, HeightsAndInterline) {
    // Size 10: ascent 10, descent 3.
    FontRecord small = t->window_font;
    small.size = 10;
    text_intern_style(*t, 0, small);
    set_text(*t, "a");
    ParagraphFormat& p = t->paragraphs[t->runs[0].paragraph];
    p.interline = 150;
    text_rewrap(*t, 0);
    EXPECT_EQ(t->lines[0].height, 19);
    EXPECT_EQ(t->lines[0].extra, 6);
    EXPECT_EQ(t->lines[0].ascent, 10);
}

// A 100-pixel picture (104 in its entry) aligned to the bottom of a
// 12-pixel line raises the line's ascent by 92.
TEST_F(Layout, ATallObjectRaisesItsLine) {
    FontRecord small = t->window_font;
    small.size = 9;
    text_intern_style(*t, 0, small);
    set_text(*t, "ab\tcd");
    ASSERT_EQ(t->lines[0].height, 12);
    RootedValue o(make_linked("o", 20, 104, 52));
    text_add_linked_object(*t, o, 2, 3);
    t->pictures[0].valign = VALIGN_BOTTOM;
    text_rewrap(*t, 0);
    EXPECT_EQ(t->lines[0].ascent, 9 + 92);
    EXPECT_EQ(t->lines[0].height, 104);
    t->pictures[0].valign = VALIGN_TOP;
    text_rewrap(*t, 0);
    EXPECT_EQ(t->lines[0].ascent, 9);
    EXPECT_EQ(t->lines[0].height, 104);
}

// Right: the last visible character ends at r - 1, a trailing space taking
// no room; centred: half the room left.
TEST_F(Layout, Justification) {
    ParagraphFormat right = text_default_paragraph();
    right.justification = JUSTIFY_RIGHT;
    starts("aaaa bbbb", 40);
    set_paragraph(*t, right);
    const int32_t* p = text_line_char_positions(*t, 0);
    EXPECT_EQ(p[4], 39);
    EXPECT_EQ(p[5], 39);
    p = text_line_char_positions(*t, 1);
    EXPECT_EQ(p[4], 39);
    ParagraphFormat centred = text_default_paragraph();
    centred.justification = JUSTIFY_CENTRE;
    starts("aa", 40);
    set_paragraph(*t, centred);
    EXPECT_EQ(text_line_char_positions(*t, 0)[0], (40 - 12) / 2);
}

TEST_F(Layout, Geometry) {
    starts("aa\rbb\rcc", 400);
    // Heights count lines from 1.
    EXPECT_EQ(text_lines_height(*t, 1, 2), 30);
    EXPECT_EQ(text_lines_height(*t, 0, 1), 15);
    EXPECT_EQ(text_lines_height(*t, 2, 10), 30);
    text_clamp_scroll(*t);
    EXPECT_EQ(t->text_height, 30);
    // A tie between two columns keeps the left one.
    int32_t left = t->view_rect.left;
    const int32_t* p = text_line_char_positions(*t, 0);
    EXPECT_EQ(text_column_of_x(*t, p, left + 3, 0).column, 0);
    EXPECT_EQ(text_column_of_x(*t, p, left + 4, 0).column, 1);
    EXPECT_EQ(text_column_of_x(*t, p, left + 100, 0).column, 2);
    EXPECT_EQ(text_offset_at_point(*t, left + 7, t->view_rect.top + 16), 4);
    EXPECT_EQ(text_offset_at_point(*t, left, t->view_rect.top + 1000), 8);
    POINT bottom = text_point_of_offset(*t, 4);
    EXPECT_EQ(bottom.y, t->view_rect.top + 30);
    EXPECT_EQ(bottom.x, left + 6);
    EXPECT_EQ(text_needed_width(*t), 12);
}

}  // namespace
}  // namespace tolvar::test
