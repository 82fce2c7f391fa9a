// Cut, copy and paste of styled text through the real clipboard: what a
// copy leaves there read back, what a paste takes from blocks another
// program could have left, and the clipboard held by another window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/eval.h"
#include "core/handles.h"
#include "tests/support/clipboard_forgery.h"
#include "tests/support/forms.h"
#include "tests/support/handle_bytes.h"
#include "tests/support/test_support.h"
#include "tests/support/text/text_fixture.h"
#include "text/picture_table.h"
#include "text/style_resource.h"
#include "text/text_attributes.h"
#include "text/text_buffer.h"
#include "text/text_clipboard.h"
#include "text/text_editing.h"
#include "text/text_selection.h"

namespace tolvar::test {
namespace {

using Bytes = std::string;

Bytes bytes_of(Handle h) {
    std::vector<uint8_t> b = bytes_in(h);
    return Bytes(b.begin(), b.end());
}

class TextClipboard : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        open_text_tree();
        t = open_text("t", ":size '(100 . 300)");
        u = open_text("u", ":size '(100 . 300) :position '(10 . 120)");
        forge(CF_TEXT, Bytes("before", 7));
    }

    // Bold and red from a to b.
    static void bold_red(TextObject& text, int32_t a, int32_t b) {
        AttributeChange bold{TextAttribute::STYLE};
        bold.bits = 1;
        bold.mask = -1;
        AttributeChange red{TextAttribute::COLOR};
        red.color = RGBColor{65535, 0, 0};
        for (const AttributeChange& c : {bold, red}) {
            text_set_selection(text, a, b);
            text_apply_attribute(text, c);
        }
    }
    // The runs as (start style red).
    static std::string runs(const TextObject& text) {
        std::string out;
        for (int32_t r = 0; r < text.run_count; ++r) {
            out += "(" + std::to_string(text.runs[r].start) + " " +
                   std::to_string(text.styles[text.runs[r].style].font.style) + " " +
                   std::to_string(text.runs[r].color.red) + ")";
        }
        return out;
    }
    static bool available(UINT format) { return IsClipboardFormatAvailable(format) != 0; }

    TextObject* t = nullptr;
    TextObject* u = nullptr;
};

TEST_F(TextClipboard, ParagraphEndsTravelAsCrLfAndComeBackAsOneCr) {
    set_text(*t, "ab\rcd\x03" "e");
    text_set_selection(*t, 0, t->length);
    ASSERT_TRUE(text_copy_selection(*t, false, false));
    EXPECT_EQ(clipboard_block(CF_TEXT).substr(0, 10), Bytes("ab\r\ncd\r\ne\0", 10));
    EXPECT_FALSE(available(style_edit_format));
    ASSERT_TRUE(text_paste_clipboard(*u, true));
    EXPECT_EQ(contents(*u), "ab\rcd\re");
    EXPECT_EQ(u->line_count, 3);
    EXPECT_EQ(text_selection_start(*u), 7);
    EXPECT_EQ(u->sel_start.offset, -1);
    EXPECT_EQ(broken_invariants(*u), "");
    EXPECT_EQ(lines_differ_from_layout(*u), "");
}

TEST_F(TextClipboard, StylesAndColoursTravelWhenAsked) {
    set_text(*t, "plain bold plain");
    bold_red(*t, 6, 10);
    text_set_selection(*t, 4, 12);
    ASSERT_TRUE(text_copy_selection(*t, true, true));
    Handle expected = text_write_style_res(*t, 4, 12, true);
    EXPECT_EQ(clipboard_block(style_edit_format).substr(0, GetHandleSize(expected)), bytes_of(expected));
    DisposeHandle(expected);

    struct Case {
        bool colors, accept;
        const char* runs;
    } cases[] = {
        {true, true, "(0 0 0)(4 1 65535)(8 0 0)"},
        {false, true, "(0 0 0)(4 1 0)(8 0 0)"},
        {true, false, "(0 0 0)"},
    };
    for (const Case& c : cases) {
        text_set_selection(*t, 4, 12);
        ASSERT_TRUE(text_copy_selection(*t, true, c.colors));
        set_text(*u, "xyzw");
        text_set_selection(*u, 2, 2);
        ASSERT_TRUE(text_paste_clipboard(*u, c.accept));
        EXPECT_EQ(contents(*u), "xyn bold pzw");
        EXPECT_EQ(runs(*u), c.runs) << c.colors << c.accept;
        EXPECT_EQ(broken_invariants(*u), "");
        EXPECT_EQ(lines_differ_from_layout(*u), "");
    }
}

TEST_F(TextClipboard, ALonePictureGoesAsADibAndWithTextAsItsResource) {
    set_text(*t, "ab");
    text_set_selection(*t, 1, 1);
    Handle picture = make_picture(20, 10, 0, 65535, 0);
    text_insert_picture(*t, picture);
    text_set_selection(*t, 1, 2);
    ASSERT_TRUE(text_copy_selection(*t, true, true));
    EXPECT_FALSE(available(CF_TEXT));
    Bytes dib = clipboard_block(CF_DIB);
    ASSERT_GE(dib.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 20);
    EXPECT_EQ(std::abs(header.biHeight), 10);
    // The scrap's picture is pasted where no text is.
    ASSERT_TRUE(text_paste_clipboard(*u, true));
    ASSERT_EQ(u->picture_count, 1);
    EXPECT_EQ(u->pictures[0].width, 24);
    EXPECT_EQ(contents(*u), "\t");
    EXPECT_FALSE(text_paste_clipboard(*u, false));

    // With the text around it: the placeholder and a resource that holds it.
    text_set_selection(*t, 0, 3);
    ASSERT_TRUE(text_copy_selection(*t, true, true));
    EXPECT_EQ(clipboard_block(CF_TEXT).substr(0, 4), Bytes("a\tb\0", 4));
    set_text(*u, "");
    ASSERT_TRUE(text_paste_clipboard(*u, true));
    EXPECT_EQ(contents(*u), "a\tb");
    ASSERT_EQ(u->picture_count, 1);
    EXPECT_EQ(u->pictures[0].position, 1);
    EXPECT_EQ(u->pictures[0].height, 14);
    DisposeHandle(picture);
}

TEST_F(TextClipboard, AClipboardHeldElsewhereFailsAndChangesNothing) {
    set_text(*t, "abc");
    text_set_selection(*t, 0, 3);
    set_text(*u, "kept");
    {
        ClipboardHolder holder;
        EXPECT_FALSE(text_copy_selection(*t, true, true));
        EXPECT_FALSE(text_paste_clipboard(*u, true));
    }
    EXPECT_EQ(clipboard_block(CF_TEXT).substr(0, 7), Bytes("before\0", 7));
    EXPECT_EQ(contents(*u), "kept");
    // Without a selection nothing is copied.
    set_text(*t, "abc");
    EXPECT_FALSE(text_copy_selection(*t, true, true));
    EXPECT_EQ(clipboard_block(CF_TEXT).substr(0, 7), Bytes("before\0", 7));
}

TEST_F(TextClipboard, ForgedBlocksAreReadWithinThemselves) {
    // Text without its NUL: the block's bytes and no more (Wine, which
    // keeps text as Unicode, takes the last for a NUL).
    forge(CF_TEXT, Bytes("abc", 3));
    ASSERT_TRUE(text_paste_clipboard(*u, true));
    EXPECT_LE(u->length, 3);
    EXPECT_EQ(contents(*u), Bytes("abc").substr(0, static_cast<size_t>(u->length)));

    // Styles that claim more runs than they hold, beside the text.
    Bytes lying("\x00\x0E\x7F\xFF\xFF\xFF\x7F\xFF", 8);
    lying += Bytes(92, '\x01');
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(text), "xyz", 4);
    GlobalUnlock(text);
    HGLOBAL styles = GlobalAlloc(GMEM_MOVEABLE, lying.size());
    std::memcpy(GlobalLock(styles), lying.data(), lying.size());
    GlobalUnlock(styles);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, text);
    SetClipboardData(style_edit_format, styles);
    CloseClipboard();
    set_text(*u, "");
    ASSERT_TRUE(text_paste_clipboard(*u, true));
    EXPECT_EQ(contents(*u), "xyz");
    EXPECT_EQ(broken_invariants(*u), "");
    EXPECT_EQ(lines_differ_from_layout(*u), "");

    // A version nobody wrote: the text comes, the error tells.
    forge(style_edit_format, Bytes("\x00\x0D\0\0", 4));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL more = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(more), "pq", 3);
    GlobalUnlock(more);
    SetClipboardData(CF_TEXT, more);
    CloseClipboard();
    set_text(*u, "");
    expect_error(0, [&] { text_paste_clipboard(*u, true); });
    EXPECT_EQ(std::string(error_report), "Error: Bad version (13) in set_style_res");
    EXPECT_EQ(contents(*u), "pq");
    EXPECT_EQ(broken_invariants(*u), "");
}

// The window operations: cut and paste only in an editable text, clear
// only of a selection that is not empty, each telling set-dirty.
TEST_F(TextClipboard, TheWindowOperations) {
    set_text(*t, "one two");
    text_set_selection(*t, 4, 7);
    t->copy();
    EXPECT_EQ(clipboard_block(CF_TEXT).substr(0, 4), Bytes("two\0", 4));
    sends();
    t->cut();
    EXPECT_EQ(contents(*t), "one ");
    EXPECT_EQ(sends(), "((adjust-scroll) (set-dirty))");
    t->paste();
    t->paste();
    EXPECT_EQ(contents(*t), "one twotwo");
    sends();
    t->clear();
    EXPECT_EQ(sends(), "()");
    t->select_all();
    t->clear();
    EXPECT_EQ(contents(*t), "");
    EXPECT_EQ(sends(), "((adjust-scroll) (set-dirty))");
    eval_text("((window-named 't test-kept-windows) (set! editable? nil))");
    t->paste();
    EXPECT_EQ(contents(*t), "");
    set_text(*t, "abc");
    t->select_all();
    t->cut();
    EXPECT_EQ(contents(*t), "abc");
    EXPECT_EQ(sends(), "()");
    undos();
}

}  // namespace
}  // namespace tolvar::test
