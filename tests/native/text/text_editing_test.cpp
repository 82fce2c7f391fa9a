// Editing styled text through its model, the text views opened as an image
// opens them, measured by the fixture's fixed metrics.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <sstream>

#include "core/eval.h"
#include "tests/support/forms.h"
#include "tests/support/text/text_fixture.h"
#include "text/caret_moves.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/rewrapping.h"
#include "text/style_runs.h"
#include "text/style_tables.h"
#include "text/text_buffer.h"
#include "text/text_editing.h"
#include "text/text_selection.h"
#include "ui/window/window_coordinates.h"

namespace tolvar::test {
namespace {

class Editing : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        open_text_tree();
        t = open_text("t");
    }
    TextObject* t = nullptr;
};

TEST_F(Editing, AnEmptyTextHasOneLineAndOneRun) {
    EXPECT_EQ(t->length, 0);
    EXPECT_EQ(t->line_count, 1);
    EXPECT_EQ(t->run_count, 1);
    EXPECT_EQ(t->insertion.offset, 0);
    EXPECT_EQ(broken_invariants(*t), "");
}

// A line seen before and after an edit: where it is and what it shows.
struct LineLook {
    int32_t top, height, ascent;
    bool first;
    std::string text;
    bool operator==(const LineLook&) const = default;
};

std::vector<LineLook> looks(TextObject& t) {
    std::vector<LineLook> all;
    std::string s = TextTest::contents(t);
    for (int32_t l = 0; l < t.line_count; ++l) {
        const LineRecord& r = t.lines[l];
        all.push_back(LineLook{text_line_y(t, l, LINE_TOP), r.height, r.ascent, l == 0 || t.lines[l - 1].kind == BREAK_HARD,
                               s.substr(r.start, t.lines[l + 1].start - r.start)});
    }
    return all;
}

// The lines that look different now, within the view, are all in the
// system window's update region.
std::string uncovered_changes(TextObject& t, const std::vector<LineLook>& before) {
    std::vector<LineLook> after = looks(t);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(t.system_window->hwnd, update, FALSE);
    std::ostringstream out;
    for (size_t l = 0; l < after.size(); ++l) {
        if (l < before.size() && before[l] == after[l]) continue;
        RECT band{t.view_rect.left, after[l].top, t.view_rect.right, after[l].top + after[l].height};
        if (!IntersectRect(&band, &band, &t.view_rect)) continue;
        RECT m = map_rect_between_windows(&t, t.system_window, band);
        HRGN need = CreateRectRgnIndirect(&m);
        if (CombineRgn(need, need, update, RGN_DIFF) != NULLREGION) out << "line " << l << " not redrawn; ";
        DeleteObject(need);
    }
    DeleteObject(update);
    return out.str();
}

// Every edit of a seeded sequence leaves the text of a plain string model,
// the invariants, the lines a full layout would make, and every changed
// line of the view invalidated.
TEST_F(Editing, RandomEditsAgreeWithAStringModel) {
    ParagraphFormat f = text_default_paragraph();
    f.first_margin = 10;
    f.tab_stops[0] = 60;
    f.tab_stops[1] = 120;
    f.tab_kinds[1] = '.';
    set_paragraph(*t, f);
    std::mt19937 random(36);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    const std::string alphabet = "abcdefgh ijk  W.:;!?\t\rlmn  op";
    std::string model;
    for (int step = 0; step < 1500; ++step) {
        ValidateRect(t->system_window->hwnd, nullptr);
        std::vector<LineLook> before = looks(*t);
        int32_t caret = text_selection_start(*t), end = text_selection_end(*t);
        int op = pick(24);
        std::string what;
        if (op < 13) {
            char c = alphabet[pick(static_cast<int>(alphabet.size()))];
            what = std::string("type ") + (c == '\r' ? "CR" : c == '\t' ? "TAB" : std::string(1, c));
            model.replace(caret, end - caret, 1, c);
            t->key_down(static_cast<uint8_t>(c));
        } else if (op < 15) {
            what = "backspace";
            if (end > caret) model.erase(caret, end - caret);
            else if (caret > 0) model.erase(caret - 1, 1);
            text_backspace(*t);
        } else if (op < 16) {
            what = "forward delete";
            if (end > caret) model.erase(caret, end - caret);
            else if (caret < static_cast<int32_t>(model.size())) model.erase(caret, 1);
            text_forward_delete(*t);
        } else if (op < 18) {
            int32_t a = pick(static_cast<int>(model.size()) + 1);
            int32_t b = pick(3) != 0 ? a : std::min<int32_t>(a + pick(6), static_cast<int32_t>(model.size()));
            what = "select " + std::to_string(a) + " " + std::to_string(b);
            text_set_selection(*t, a, b);
        } else if (op == 18 || op == 19) {
            std::string block = pick(2) ? "xy z\r\nq" : std::string("a\0b cd", 6);
            what = "insert block";
            std::string kept;
            for (char c : block) {
                if (c != '\n' && c != '\0') kept += c;
            }
            model.replace(caret, end - caret, kept);
            text_insert_buffer(*t, reinterpret_cast<const uint8_t*>(block.data()), static_cast<int32_t>(block.size()));
        } else if (op == 20 && !model.empty()) {
            int32_t at = pick(static_cast<int>(model.size()));
            char c = alphabet[pick(static_cast<int>(alphabet.size()))];
            what = "replace " + std::to_string(at);
            model[at] = c;
            text_replace_char(*t, at, static_cast<uint8_t>(c));
        } else if (op == 21) {
            // The next characters typed in another size, face or colour.
            what = "typing style";
            FontRecord font = t->window_font;
            font.size = static_cast<int16_t>(std::array<int, 3>{9, 12, 18}[pick(3)]);
            font.style = static_cast<int16_t>(pick(2));
            text_end_edit_run(*t);
            text_intern_style(*t, -1, font);
            t->typing_color = RGBColor{static_cast<uint16_t>(pick(2) * 65535), 0, 0};
        } else {
            what = "caret move";
            switch (pick(4)) {
            case 0: text_caret_line_up(*t, pick(2)); break;
            case 1: text_caret_line_down(*t, pick(2)); break;
            case 2: text_caret_char_left(*t, pick(2)); break;
            default: text_caret_char_right(*t, pick(2)); break;
            }
        }
        undos();
        ASSERT_EQ(contents(*t), model) << "after step " << step << ": " << what;
        ASSERT_EQ(broken_invariants(*t), "") << "after step " << step << ": " << what;
        ASSERT_EQ(lines_differ_from_layout(*t), "") << "after step " << step << ": " << what;
        // A caret move paints what it scrolled at once.
        if (what != "caret move") ASSERT_EQ(uncovered_changes(*t, before), "") << "after step " << step << ": " << what;
    }
}

}  // namespace
}  // namespace tolvar::test
