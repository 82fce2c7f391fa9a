// Editing styled text through its model, the text views opened as an image
// opens them, measured by the fixture's fixed metrics.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <sstream>

#include "core/collector.h"
#include "core/eval.h"
#include "core/rooted_value.h"
#include "core/handles.h"
#include "library/native_links.h"
#include "library/native_objects.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/text/text_fixture.h"
#include "text/caret_moves.h"
#include "text/linked_objects.h"
#include "text/picture_file.h"
#include "text/picture_table.h"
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
// line of the view invalidated; in a plain view, and under a click zone
// whose rows depend on the heights above.
struct RandomCase {
    const char* zone;
    int steps;
};

class RandomEdits : public Editing, public ::testing::WithParamInterface<RandomCase> {};

INSTANTIATE_TEST_SUITE_P(Views, RandomEdits,
                         ::testing::Values(RandomCase{nullptr, 1500},
                                           RandomCase{"'((0 . 0) (0 . 200) (150 . 160) (150 . 30))", 500}));

TEST_P(RandomEdits, AgreeWithAStringModel) {
    if (GetParam().zone) t->set_click_zone(eval_text(GetParam().zone));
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
    for (int step = 0; step < GetParam().steps; ++step) {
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
        if (what != "caret move") {
            ASSERT_EQ(uncovered_changes(*t, before), "") << "after step " << step << ": " << what;
        }
    }
}

// The runs as (start T) for one in the typing style, (start B) else.
std::string runs_of(const TextObject& t) {
    std::ostringstream out;
    for (int32_t r = 0; r < t.run_count; ++r) {
        out << "(" << t.runs[r].start << (t.runs[r].style == t.typing_style ? " T)" : " B)");
    }
    return out.str();
}

// A typing style other than the run's: the character gets a run of its
// own before the run it starts, inside the run it splits, after the run it
// ends; in an empty text the run itself changes style.
TEST_F(Editing, TypingInAnotherStyleMakesRuns) {
    struct Case {
        const char* text;
        int32_t at;
        const char* runs;
    };
    const Case cases[] = {
        {"abcd", 0, "(0 T)(1 B)"},
        {"abcd", 2, "(0 B)(2 T)(3 B)"},
        {"abcd", 4, "(0 B)(4 T)"},
        {"", 0, "(0 T)"},
    };
    int16_t size = 20;
    for (const Case& c : cases) {
        set_text(*t, c.text);
        text_set_selection(*t, c.at, c.at);
        FontRecord other = t->window_font;
        other.size = size++;
        text_intern_style(*t, -1, other);
        type(*t, "x");
        EXPECT_EQ(runs_of(*t), c.runs) << c.text << " at " << c.at;
        EXPECT_EQ(broken_invariants(*t), "") << c.text << " at " << c.at;
    }
}

// Two characters typed, two backspaced and one typed make two records: the
// insertion, then one replace step saving the two and holding the third.
TEST_F(Editing, AnEditRunLeavesOneRecordPerKind) {
    type(*t, "ab");
    text_backspace(*t);
    text_backspace(*t);
    type(*t, "c");
    text_end_edit_run(*t);
    std::vector<UndoSeen> seen = undos();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, EDIT_INSERT);
    EXPECT_EQ(seen[0].position, 0);
    EXPECT_EQ(seen[0].saved, "ab");
    EXPECT_FALSE(seen[0].has_typed);
    EXPECT_EQ(seen[1].kind, EDIT_REPLACE);
    EXPECT_EQ(seen[1].position, 0);
    EXPECT_EQ(seen[1].length, 2);
    EXPECT_EQ(seen[1].saved, "ab");
    EXPECT_EQ(seen[1].typed, "c");

    set_text(*t, "uvwxyz");
    text_set_selection(*t, 2, 2);
    for (int i = 0; i < 3; ++i) text_forward_delete(*t);
    text_set_selection(*t, 0, 2);
    text_backspace(*t);
    text_end_edit_run(*t);
    seen = undos();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, EDIT_DELETE_FORWARD);
    EXPECT_EQ(seen[0].position, 2);
    EXPECT_EQ(seen[0].saved, "wxy");
    EXPECT_EQ(seen[1].kind, EDIT_DELETE_BACK);
    EXPECT_EQ(seen[1].position, 0);
    EXPECT_EQ(seen[1].saved, "uv");
    EXPECT_EQ(contents(*t), "z");
}

// save-undo is sent once the run has ended and its gap closed: a handler
// that types into the text opens a run of its own on a whole text, which
// the interrupted edit ends in its turn; each record is sent once.
TEST_F(Editing, SaveUndoSeesAWholeText) {
    eval_text("(rtext (define (save-undo _r) (set! undo-records (cons _r undo-records))"
              " (when (null? (cdr undo-records)) (key-down 33))))");
    type(*t, "abc");
    text_backspace(*t);
    text_end_edit_run(*t);
    EXPECT_EQ(contents(*t), "abc");
    std::vector<UndoSeen> seen = undos();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].saved, "abc");
    EXPECT_EQ(seen[1].kind, EDIT_INSERT);
    EXPECT_EQ(seen[1].saved, "!");
    EXPECT_EQ(seen[2].kind, EDIT_DELETE_BACK);
    EXPECT_EQ(seen[2].saved, "!");
    EXPECT_EQ(broken_invariants(*t), "");
    EXPECT_EQ(lines_differ_from_layout(*t), "");
}

// A view destroyed by its own save-undo: the edit that ended the run stops
// there, and nothing of the view is touched after.
TEST_F(Editing, AViewDestroyedByItsOwnSaveUndo) {
    eval_text("(rtext (define (save-undo _r) (set! undo-records (cons _r undo-records)) (destroy)))");
    type(*t, "ab");
    Value object = t->language_object;
    text_backspace(*t);
    EXPECT_FALSE(object_opened(object));
    EXPECT_EQ(undos().size(), 1u);
}

TEST_F(Editing, BackspaceOverACrJoinsTheParagraphs) {
    set_text(*t, "one\rtwo");
    ASSERT_EQ(t->line_count, 2);
    text_set_selection(*t, 4, 4);
    text_backspace(*t);
    EXPECT_EQ(contents(*t), "onetwo");
    EXPECT_EQ(t->line_count, 1);
    EXPECT_EQ(t->insertion.offset, 3);
    EXPECT_EQ(lines_differ_from_layout(*t), "");
}

TEST_F(Editing, SetText) {
    t->window_fore_color = RGBColor{0, 0, 65535};
    EXPECT_TRUE(text_set_text(*t, reinterpret_cast<const uint8_t*>("a\r\nb"), 4));
    EXPECT_EQ(contents(*t), "a\rb");
    EXPECT_EQ(t->line_count, 2);
    EXPECT_FALSE(text_set_text(*t, reinterpret_cast<const uint8_t*>("a\0b"), 3));
    EXPECT_EQ(contents(*t), "ab");
    // Run 0 is black after set-text, and typing continues it.
    text_set_selection(*t, 2, 2);
    type(*t, "c");
    EXPECT_EQ(t->run_count, 1);
    EXPECT_EQ(t->runs[0].color.blue, 0);
    // An unsent replace run's saved text is freed.
    text_backspace(*t);
    type(*t, "d");
    ASSERT_EQ(t->edit_kind, EDIT_REPLACE);
    Handle saved = t->undo.saved_text;
    EXPECT_TRUE(handle_is_live(saved));
    set_text(*t, "new");
    EXPECT_FALSE(handle_is_live(saved));
    EXPECT_EQ(undos().size(), 1u);
    EXPECT_EQ(broken_invariants(*t), "");
}

TEST_F(Editing, DoubleClicksSelectWords) {
    set_text(*t, "foo bar9 \xe9t\xe9 .. x");
    struct Case {
        int32_t at, start, end;
    };
    for (Case c : {Case{1, 0, 3}, Case{3, 0, 3}, Case{6, 4, 8}, Case{11, 9, 12}, Case{14, 14, 15}, Case{16, 16, 17},
                   Case{17, 16, 17}}) {
        text_set_selection(*t, c.at, c.at);
        text_select_word(*t);
        EXPECT_EQ(text_selection_start(*t), c.start) << c.at;
        EXPECT_EQ(text_selection_end(*t), c.end) << c.at;
    }
}

TEST_F(Editing, ReplacingOneCharacter) {
    set_text(*t, "ab cd");
    expect_error(ERR_TYPE, [&] { text_replace_char(*t, 5, 'x'); });
    expect_error(ERR_TYPE, [&] { text_replace_char(*t, -1, 'x'); });
    expect_error(ERR_TYPE, [&] { text_replace_char(*t, 0, 0); });
    text_replace_char(*t, 2, '\n');
    EXPECT_EQ(contents(*t), "ab\rcd");
    EXPECT_EQ(t->line_count, 2);
    EXPECT_EQ(lines_differ_from_layout(*t), "");
    text_replace_char(*t, 2, ' ');
    EXPECT_EQ(t->line_count, 1);
    EXPECT_EQ(lines_differ_from_layout(*t), "");
    EXPECT_TRUE(undos().empty());
}

// A control character inserts nothing, CR, TAB and ETX do; every key shows
// the insertion point and tells adjust-scroll.
TEST_F(Editing, KeysThatInsertNothing) {
    for (uint8_t c : {uint8_t(27), uint8_t(1), uint8_t(127), uint8_t(10)}) t->key_down(c);
    EXPECT_EQ(t->length, 0);
    for (uint8_t c : {CH_CR, CH_TAB, CH_ETX}) t->key_down(c);
    EXPECT_EQ(contents(*t), "\r\t\x03");
    EXPECT_EQ(sends(), "((adjust-scroll) (adjust-scroll) (adjust-scroll) (adjust-scroll) (adjust-scroll) "
                       "(adjust-scroll) (adjust-scroll))");
}

TEST_F(Editing, CaretUpInATextNotEditableScrollsByALine) {
    eval_text("(opening (set! editable? nil))");
    set_text(*t, "a\rb\rc");
    text_set_selection(*t, 4, 4);
    sends();
    text_caret_line_up(*t, false);
    EXPECT_EQ(sends(), "((scroll-window 0 -12))");
    EXPECT_EQ(t->insertion.offset, 4);
    text_caret_line_down(*t, false);
    EXPECT_EQ(sends(), "((scroll-window 0 12))");
    text_caret_char_left(*t, false);
    EXPECT_EQ(t->insertion.offset, 4);
    text_caret_line_up(*t, true);
    EXPECT_EQ(text_selection_start(*t), 2);
    EXPECT_EQ(text_selection_end(*t), 4);
}

// A linked object takes a range of existing characters meeting no other
// entry; the text keeps it alive, tells it where it goes, and tells it
// close-linked-object once the deletion of its characters is done.
TEST_F(Editing, LinkedObjects) {
    set_text(*t, "ab cd ef");
    RootedValue o(make_linked("o", 30, 20, 10));
    struct Range {
        int32_t start, end;
    };
    for (Range r : {Range{-1, 1}, Range{2, 2}, Range{3, 2}, Range{7, 9}}) {
        expect_error(ERR_TYPE, [&] { text_add_linked_object(*t, o, r.start, r.end); });
    }
    text_add_linked_object(*t, o, 3, 5);
    EXPECT_EQ(broken_invariants(*t), "");
    for (Range r : {Range{4, 6}, Range{2, 4}, Range{3, 5}}) {
        RootedValue other(make_linked("p", 5, 5, 2));
        expect_error(ERR_TYPE, [&] { text_add_linked_object(*t, other, r.start, r.end); });
    }
    std::string placed = sends();
    EXPECT_NE(placed.find("(position o"), std::string::npos) << placed;
    EXPECT_EQ(printed(text_linked_object_position(*t, o)), "(3 5)");
    // Its characters take its width: the line is laid out with it.
    const int32_t* p = text_line_char_positions(*t, 0);
    EXPECT_EQ(p[4] - p[3], 30);
    EXPECT_EQ(p[5], p[4]);
    EXPECT_EQ(lines_differ_from_layout(*t), "");

    // Only the text holds it now.
    eval_text("(set! test-kept-links nil)");
    Value object = o;
    o = nil;
    collect_garbage(0);
    text_set_selection(*t, 2, 6);
    text_backspace(*t);
    EXPECT_EQ(contents(*t), "abef");
    EXPECT_EQ(sends(), "((closed o \"abef\") (adjust-scroll) (set-dirty))");
    EXPECT_EQ(t->picture_count, 0);
    (void)object;
}

// A picture's placeholder TAB: deleting it within a selection removes the
// entry, and the picture's resource with its last user.
TEST_F(Editing, DeletingASelectionSpanningAPicture) {
    set_text(*t, "ab");
    text_set_selection(*t, 1, 1);
    Handle picture = make_picture(100, 50, 0, 0, 65535);
    text_insert_picture(*t, picture);
    text_insert_picture(*t, picture);
    ASSERT_EQ(t->picture_count, 2);
    EXPECT_EQ(t->pictures[0].resource_id, t->pictures[1].resource_id);
    EXPECT_EQ(t->pictures[0].width, 104);
    EXPECT_EQ(t->pictures[0].height, 54);
    EXPECT_EQ(contents(*t), "a\t\tb");
    int16_t id = t->pictures[0].resource_id;
    text_set_selection(*t, 1, 2);
    text_backspace(*t);
    EXPECT_EQ(t->picture_count, 1);
    EXPECT_TRUE(stored_picture(id));
    text_set_selection(*t, 0, 2);
    text_backspace(*t);
    EXPECT_EQ(t->picture_count, 0);
    EXPECT_FALSE(stored_picture(id));
    EXPECT_EQ(contents(*t), "b");
    EXPECT_EQ(broken_invariants(*t), "");
    DisposeHandle(picture);
}

// Storage that cannot be had raises error 9 and leaves the text, runs,
// lines and tables as they were.
TEST_F(Editing, FailingStorageLeavesTheTextAsItWas) {
    set_text(*t, std::string(15, 'x'));
    text_set_selection(*t, 15, 15);
    auto snapshot = [&] {
        return contents(*t) + "|" + runs_of(*t) + "|" + std::to_string(t->line_count) + "|" +
               std::to_string(t->style_count) + "|" + std::to_string(t->capacity);
    };
    std::string before = snapshot();
    {
        seam::SeamGuard<void* (*)(void*, uint32_t, uint32_t)> no_growth(seam::global_realloc,
                                                                         [](void*, uint32_t, uint32_t) -> void* { return nullptr; });
        expect_error(ERR_MEMORY, [&] { t->key_down('y'); });
        EXPECT_EQ(snapshot(), before);
        // A new style entry needs the table to grow.
        FontRecord other = t->window_font;
        other.size = 30;
        expect_error(ERR_MEMORY, [&] { text_intern_style(*t, -1, other); });
        EXPECT_EQ(t->style_count, 1);
        EXPECT_EQ(t->typing_style, -1);
    }
    EXPECT_EQ(broken_invariants(*t), "");
    t->key_down('y');
    EXPECT_EQ(contents(*t), std::string(15, 'x') + "y");
    // A record whose handles cannot be made: the run stays open.
    {
        seam::SeamGuard<void* (*)(uint32_t, uint32_t)> no_blocks(seam::global_alloc,
                                                                 [](uint32_t, uint32_t) -> void* { return nullptr; });
        expect_error(ERR_MEMORY, [&] { text_end_edit_run(*t); });
        EXPECT_EQ(t->edit_kind, EDIT_INSERT);
    }
    text_end_edit_run(*t);
    std::vector<UndoSeen> seen = undos();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].saved, "y");
    // A full handle table, which the records an image keeps fill, the same.
    t->key_down('z');
    std::vector<Handle> taken;
    expect_error(ERR_MEMORY, [&] {
        for (;;) taken.push_back(NewHandle(0));
    });
    expect_error(ERR_MEMORY, [&] { text_end_edit_run(*t); });
    EXPECT_EQ(t->edit_kind, EDIT_INSERT);
    for (Handle h : taken) DisposeHandle(h);
    text_end_edit_run(*t);
    EXPECT_EQ(undos().size(), 1u);
    EXPECT_EQ(contents(*t), std::string(15, 'x') + "yz");
    EXPECT_EQ(broken_invariants(*t), "");
    // The factory without storage.
    void* (*kept)(uint32_t) = native_storage_allocate;
    native_storage_allocate = [](uint32_t) -> void* { return nullptr; };
    expect_error(ERR_MEMORY, nil, [] { text_factory(); });
    native_storage_allocate = kept;
}

}  // namespace
}  // namespace tolvar::test
