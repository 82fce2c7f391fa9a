// The style, paragraph and picture tables of a text, and the temporary
// picture file the texts share.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "core/handles.h"
#include "core/rooted_value.h"
#include "system/file_layer.h"
#include "system/resource_manager.h"
#include "system/seams.h"
#include "system/temp_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text/text_fixture.h"
#include "text/line_geometry.h"
#include "text/line_table.h"
#include "text/picture_file.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/style_runs.h"
#include "text/style_tables.h"
#include "text/text_buffer.h"
#include "text/text_editing.h"
#include "text/text_selection.h"

namespace tolvar::test {
namespace {

class Tables : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        open_text_tree();
        t = open_text("t");
    }
    // A font like the view's at another size.
    FontRecord sized(int16_t size) const {
        FontRecord f = t->window_font;
        f.size = size;
        return f;
    }
    // "ab" in the view's font, then "cd" in size 20: two runs.
    void two_runs() {
        set_text(*t, "ab");
        text_set_selection(*t, 2, 2);
        text_intern_style(*t, -1, sized(20));
        type(*t, "cd");
        text_end_edit_run(*t);
        text_set_typing_style(*t, -1);
        ASSERT_EQ(t->run_count, 2);
    }
    TextObject* t = nullptr;
};

// The four cases of interning: the same entry; another entry in use; no
// entry and the old one used once, rewritten; no entry and the old one
// shared, a new slot.
TEST_F(Tables, InterningKeepsTheCountsExact) {
    two_runs();
    int32_t base = t->runs[0].style, other = t->runs[1].style;
    text_intern_style(*t, 0, t->styles[base].font);
    EXPECT_EQ(t->runs[0].style, base);
    EXPECT_EQ(t->styles[base].refcount, 1u);

    text_intern_style(*t, 1, t->styles[base].font);
    EXPECT_EQ(t->runs[1].style, base);
    EXPECT_EQ(t->styles[base].refcount, 2u);
    EXPECT_EQ(t->styles[other].refcount, 0u);

    // Shared by both runs now: a new font takes a slot, the free one.
    text_intern_style(*t, 1, sized(24));
    EXPECT_EQ(t->runs[1].style, other);
    EXPECT_EQ(t->styles[other].font.size, 24);
    // Used once: rewritten in place.
    text_intern_style(*t, 1, sized(30));
    EXPECT_EQ(t->runs[1].style, other);
    EXPECT_EQ(t->styles[other].font.size, 30);
    EXPECT_EQ(t->styles[other].line_height, 33);
    EXPECT_EQ(broken_invariants(*t), "");

    ParagraphFormat centred = text_default_paragraph();
    centred.justification = JUSTIFY_CENTRE;
    text_intern_paragraph(*t, 1, centred);
    EXPECT_EQ(t->paragraph_count, 1 + 4);
    EXPECT_EQ(t->paragraphs[t->runs[1].paragraph].justification, JUSTIFY_CENTRE);
    text_intern_paragraph(*t, 0, centred);
    EXPECT_EQ(t->runs[0].paragraph, t->runs[1].paragraph);
    EXPECT_EQ(broken_invariants(*t), "");
}

// A style whose count falls to 0 is taken by the next new style before the
// table grows by 4.
TEST_F(Tables, FreeEntriesAreTakenBeforeTheTableGrows) {
    EXPECT_EQ(t->style_count, 1);
    text_intern_style(*t, -1, sized(20));
    EXPECT_EQ(t->style_count, 5);
    EXPECT_EQ(t->typing_style, 1);
    for (int32_t i = 2; i < 5; ++i) {
        EXPECT_EQ(text_new_style_slot(*t), i);
        t->styles[i].refcount = 1;
    }
    EXPECT_EQ(t->style_count, 5);
    t->styles[3].refcount = 0;
    EXPECT_EQ(text_new_style_slot(*t), 3);
    EXPECT_EQ(t->style_count, 5);
    t->styles[3].refcount = 1;
    EXPECT_EQ(text_new_style_slot(*t), 5);
    EXPECT_EQ(t->style_count, 9);
}

TEST_F(Tables, SuperscriptAndSubscriptMetrics) {
    struct Case {
        int16_t style;
        int32_t line_height, ascent, shift;
    };
    // Height 15 and ascent 12 at size 12.
    for (Case c : {Case{0, 15, 12, 0}, Case{STYLE_SUPERSCRIPT, 20, 17, -5}, Case{STYLE_SUBSCRIPT, 20, 12, 5},
                   Case{STYLE_SUPERSCRIPT | STYLE_SUBSCRIPT, 20, 17, -5}}) {
        FontRecord f = sized(12);
        f.style = c.style;
        text_intern_style(*t, -1, f);
        const StyleEntry& e = t->styles[t->typing_style];
        EXPECT_EQ(e.line_height, c.line_height) << c.style;
        EXPECT_EQ(e.ascent, c.ascent) << c.style;
        EXPECT_EQ(e.shift, c.shift) << c.style;
    }
}

// Widths are not cut to a byte, nor counts to 16 bits.
TEST_F(Tables, WidthsAndCountsDoNotWrap) {
    fixed_metrics.widths['W'] = 297;
    t->wrap_width = 1000;
    // Measured again for the text it gets.
    set_text(*t, "W");
    EXPECT_EQ(t->styles[t->runs[0].style].widths['W'], 297);
    EXPECT_EQ(text_line_char_positions(*t, 0)[1], 297);
    fixed_metrics = FixedMetrics();

    // 65,536 runs of one style and the text's own reference.
    const int32_t runs = 65536;
    std::string text(runs, 'a');
    set_text(*t, text);
    text_reserve_runs(*t, runs);
    for (int32_t r = 1; r < runs; ++r) {
        text_fill_run(*t, r, r, 0, 0, RGBColor{static_cast<uint16_t>(r & 1), 0, 0});
    }
    t->run_count = runs;
    t->runs[runs] = StyleRun{runs, -1, -1, RGBColor{0, 0, 0}};
    EXPECT_EQ(t->styles[0].refcount, static_cast<uint32_t>(runs));
    EXPECT_NE(text_new_style_slot(*t), 0);
    EXPECT_EQ(broken_invariants(*t), "");
}

// One resource per distinct picture: the same bytes twice share it, the
// resource goes with its last user; the box is the frame and a border of
// 2 on each side.
TEST_F(Tables, PicturesShareTheirResource) {
    set_text(*t, "\t\t\t");
    Handle blue = make_picture(100, 50, 0, 0, 65535);
    Handle red = make_picture(100, 50, 65535, 0, 0);
    int32_t a = text_add_picture(*t, blue, 0, 1, VALIGN_TOP);
    int32_t b = text_add_picture(*t, blue, 1, 2, VALIGN_TOP);
    int32_t c = text_add_picture(*t, red, 2, 3, VALIGN_BOTTOM);
    ASSERT_EQ(t->picture_count, 3);
    EXPECT_EQ(t->pictures[a].resource_id, t->pictures[b].resource_id);
    EXPECT_NE(t->pictures[c].resource_id, t->pictures[a].resource_id);
    EXPECT_EQ(t->pictures[a].width, 104);
    EXPECT_EQ(t->pictures[a].height, 54);
    EXPECT_EQ(text_find_same_picture(*t, red), c);
    EXPECT_EQ(text_find_picture_at(*t, 1), b);
    EXPECT_EQ(text_picture_center(*t, a), 27);
    {
        PictureFileCurrent current;
        EXPECT_EQ(Count1Resources(make_res_type("PICT")), 2);
    }
    text_rewrap(*t, 0);
    POINT box = text_picture_box(*t, a);
    POINT corner = text_line_column_to_point(*t, 0, 0, LINE_TOP);
    EXPECT_EQ(box.x, corner.x + 2);
    EXPECT_EQ(box.y, corner.y + 2);

    int16_t shared = t->pictures[a].resource_id;
    text_remove_picture_at(*t, a);
    EXPECT_TRUE(stored_picture(shared));
    text_remove_picture_at(*t, 0);
    EXPECT_FALSE(stored_picture(shared));
    DisposeHandle(blue);
    DisposeHandle(red);
}

// Closed, the picture file is deleted, and no resource call is made for
// it: another file's 'PICT' of the same id stays, and stays current.
TEST_F(Tables, AClosedPictureFileTouchesNoOtherFile) {
    set_text(*t, "\t");
    Handle picture = make_picture(10, 10, 0, 0, 0);
    int32_t k = text_add_picture(*t, picture, 0, 1, VALIGN_TOP);
    int16_t id = t->pictures[k].resource_id;
    close_picture_file();
    EXPECT_EQ(picture_file_ref, -1);

    ScratchDir dir;
    std::string path = dir.file("other.rsrc");
    TestResource other{"PICT", id, "", 0, {1, 2, 3, 4}};
    write_whole_file(path, build_resource_file({other}));
    int16_t ref = OpenResFile(c_string_to_pascal(path.c_str()));
    ASSERT_GT(ref, 0);
    UseResFile(ref);
    text_remove_picture_at(*t, k);
    EXPECT_EQ(CurResFile(), ref);
    EXPECT_TRUE(Get1Resource(make_res_type("PICT"), id));
    CloseResFile(ref);
    DisposeHandle(picture);
}

// Another program starting deletes every temporary file nobody holds open;
// one that starts just as the picture file is made finds it held and leaves
// it. Closed, the file is deleted.
TEST_F(Tables, AProgramStartingAsThePictureFileIsMadeLeavesIt) {
    ScratchDir dir;
    struct TempDirectory {
        char saved[MAX_PATH] = {};
        explicit TempDirectory(const std::string& path) {
            GetEnvironmentVariableA("TMP", saved, sizeof saved);
            SetEnvironmentVariableA("TMP", (path + "\\").c_str());
        }
        ~TempDirectory() { SetEnvironmentVariableA("TMP", saved[0] ? saved : nullptr); }
    } temp(dir.path());
    seam::SeamGuard<void (*)(const char*)> another_start{seam::temp_file_made,
                                                         [](const char*) { delete_stale_temp_files(); }};
    set_text(*t, "\t");
    Handle picture = make_picture(10, 10, 0, 0, 0);
    int32_t k = text_add_picture(*t, picture, 0, 1, VALIGN_TOP);
    ASSERT_GE(k, 0);
    std::string path = dir.file("tolvar1.tmp");
    EXPECT_TRUE(os_file_exists(path.c_str()));
    EXPECT_TRUE(stored_picture_equals(t->pictures[k].resource_id, picture));
    close_picture_file();
    EXPECT_FALSE(os_file_exists(path.c_str()));
    DisposeHandle(picture);
}

// Once every id from 128 to 32,767 is taken in the open files, UniqueID
// answers one in use: the picture is refused with error 2, nothing added.
TEST_F(Tables, NoFreeIdRefusesThePicture) {
    ScratchDir dir;
    std::vector<int16_t> refs;
    const int per_file = 4700;
    for (int first = 128, n = 0; first <= 32767; first += per_file, ++n) {
        std::vector<TestResource> resources;
        for (int id = first; id < first + per_file && id <= 32767; ++id) {
            TestResource r{"PICT", static_cast<int16_t>(id), "", 0, {}};
            r.no_data = true;
            resources.push_back(r);
        }
        std::string path = dir.file("ids" + std::to_string(n) + ".rsrc");
        write_whole_file(path, build_resource_file(resources));
        int16_t ref = OpenResFile(c_string_to_pascal(path.c_str()));
        ASSERT_GT(ref, 0) << path;
        refs.push_back(ref);
    }
    set_text(*t, "\t");
    Handle picture = make_picture(10, 10, 0, 0, 0);
    expect_error(ERR_TYPE, [&] { text_add_picture(*t, picture, 0, 1, VALIGN_TOP); });
    EXPECT_EQ(t->picture_count, 0);
    for (int16_t ref : refs) CloseResFile(ref);
    DisposeHandle(picture);
}

}  // namespace
}  // namespace tolvar::test
