// The style resource: every layout read, the version written byte for
// byte, and resources cut and damaged read without a byte past their end.
// The resources are built here from the format's own description of each
// layout, sharing nothing with the reader and the writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/frames.h"
#include "core/symbols.h"
#include "core/eval.h"
#include "core/handles.h"
#include "tests/support/forms.h"
#include "tests/support/handle_bytes.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/test_support.h"
#include "tests/support/text/text_fixture.h"
#include "text/line_geometry.h"
#include "text/linked_objects.h"
#include "text/picture_table.h"
#include "text/rewrapping.h"
#include "text/style_resource.h"
#include "text/style_runs.h"
#include "text/text_attributes.h"
#include "text/text_buffer.h"
#include "text/text_editing.h"
#include "text/text_selection.h"

namespace tolvar::test {
namespace {

using ByteString = std::string;

// One run record, in the terms of the format: a font number for the
// layouts before 12, a face name from 12 on.
struct RunSpec {
    // Counted from the start of the range that is written or read, not of the whole text: when 6
    // to 17 is written, the run that begins at 12 gets the start 6.
    uint32_t start;
    uint16_t red, green, blue;
    uint16_t font_number;
    std::string face;
    uint16_t style, size;
    // The defaults here and below are those of a text's plain paragraph, so a spec that names none
    // of them describes an unchanged one. The layout test expects the same values, interline 100
    // and default tab 24, where a version stores no such field.
    int16_t justification = 0, interline = 100;
    int16_t tabs[10] = {};
    uint8_t kinds[10] = {};
    int16_t default_tab = 24, first = 0, left = 0, right = 0;
    // In what the writer gives, the number of runs in the whole text that share the record's
    // paragraph, also when only part of the text is written. The reading tests leave it 0.
    uint16_t reserved = 0;
    int face_length = -1;  // the length byte, when not the face's own
};

struct PictureSpec {
    uint32_t position;
    ByteString data;       // empty with repeat
    bool repeat = false;
    // Counts all the picture records of the resource from 0, repeats and dropped ones included: in
    // a list of red, repeat, blue, the blue one is 2.
    uint16_t index = 0;
    uint8_t valign = 0;
    uint32_t size = 0xFFFFFFFE;  // the size word, when not the data's own
};

// High byte first, whatever the machine's own order: 0x1234 is stored as 12 34. Bits above the low
// 16 are lost, and b must already be long enough, as nothing here makes it grow.
void put16(ByteString& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v >> 8);
    b[at + 1] = static_cast<char>(v);
}
void put32(ByteString& b, size_t at, uint32_t v) {
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xFFFF);
}

// Each size ends exactly where the last field of its layout ends, for example 84 + 8 = 92 for
// version 14, whose four margin words start at 84. A field moved in run_record needs its size
// changed here too, or the put functions write past the string.
size_t record_size(int version) {
    switch (version) {
    case 0: return 14;
    case 2: return 24;
    case 5: return 26;
    case 6:
    case 7: return 28;
    case 8:
    case 9: return 58;
    case 10:
    case 11: return 60;
    case 12: return 84;
    default: return 92;
    }
}

ByteString run_record(int version, const RunSpec& r) {
    // Zero-filled, so the bytes between the fields that no line below sets stay 0. The
    // byte-for-byte comparison with the writer counts on that as well.
    ByteString b(record_size(version), '\0');
    // A length byte, then up to 32 characters. The length may be set apart from the characters, so
    // that a record can claim 255 of them or fill the field with no terminator.
    auto face = [&](size_t at) {
        b[at] = static_cast<char>(r.face_length >= 0 ? r.face_length : static_cast<int>(r.face.size()));
        for (size_t i = 0; i < r.face.size() && i < 32; ++i) b[at + 1 + i] = r.face[i];
    };
    // An offset of 0 for tabs or grid means that the layout has no such block; this works because
    // each record begins with the run's start and no block can lie there. The tabs take 20 bytes,
    // the grid 8.
    auto paragraph = [&](size_t justification, size_t tabs, size_t grid) {
        put16(b, justification, static_cast<uint16_t>(r.justification));
        put16(b, justification + 2, static_cast<uint16_t>(r.interline));
        if (tabs) {
            for (int i = 0; i < 10; ++i) put16(b, tabs + 2 * i, static_cast<uint16_t>(r.tabs[i]));
        }
        if (grid) {
            put16(b, grid, static_cast<uint16_t>(r.default_tab));
            put16(b, grid + 2, static_cast<uint16_t>(r.first));
            put16(b, grid + 4, static_cast<uint16_t>(r.left));
            put16(b, grid + 6, static_cast<uint16_t>(r.right));
        }
    };
    switch (version) {
    case 0:
        // Up to version 5 the start has two bytes, so only its low 16 bits are kept.
        put16(b, 0, r.start);
        put16(b, 2, r.font_number);
        b[4] = static_cast<char>(r.style);
        put16(b, 6, r.size);
        put16(b, 8, r.red), put16(b, 10, r.green), put16(b, 12, r.blue);
        break;
    case 2:
        put16(b, 0, r.start);
        put16(b, 8, r.font_number);
        b[10] = static_cast<char>(r.style);
        put16(b, 12, r.size);
        put16(b, 14, r.red), put16(b, 16, r.green), put16(b, 18, r.blue);
        paragraph(20, 0, 0);
        break;
    case 5:
        put16(b, 0, r.start);
        put16(b, 8, r.font_number);
        put16(b, 12, r.size);
        put16(b, 14, r.red), put16(b, 16, r.green), put16(b, 18, r.blue);
        // The style moves behind the colour and becomes a word, which pushes the paragraph fields
        // from 20 to 22 and the record from 24 bytes to 26.
        put16(b, 20, r.style);
        paragraph(22, 0, 0);
        break;
    case 6:
    case 7:
        // The start grows to four bytes, and each later field lies two bytes further on than in
        // version 5: the font number at 10 instead of 8, the paragraph at 24 instead of 22.
        put32(b, 0, r.start);
        put16(b, 10, r.font_number);
        put16(b, 14, r.size);
        put16(b, 16, r.red), put16(b, 18, r.green), put16(b, 20, r.blue);
        put16(b, 22, r.style);
        paragraph(24, 0, 0);
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        put32(b, 0, r.start);
        put16(b, 4, r.red), put16(b, 6, r.green), put16(b, 8, r.blue);
        put16(b, 10, r.font_number);
        put16(b, 14, r.size);
        put16(b, 22, r.style);
        // Versions 8 and 9 differ from 10 and 11 only in two more bytes before the reserved word,
        // so everything from there on shifts by two.
        if (version < 10) {
            put16(b, 24, r.reserved);
            paragraph(26, 30, 50);
        } else {
            put16(b, 26, r.reserved);
            paragraph(28, 32, 52);
        }
        break;
    case 12:
        put32(b, 0, r.start);
        put16(b, 4, r.red), put16(b, 6, r.green), put16(b, 8, r.blue);
        put16(b, 10, r.style);
        put16(b, 12, r.size);
        // The name replaces the font number of the older layouts. Its length byte is at 14 and its
        // characters take 15 to 46.
        face(14);
        put16(b, 50, r.reserved);
        paragraph(52, 56, 76);
        break;
    default:
        put32(b, 0, r.start);
        put16(b, 4, r.red), put16(b, 6, r.green), put16(b, 8, r.blue);
        put16(b, 10, r.style);
        put16(b, 12, r.size);
        face(14);
        put16(b, 48, r.reserved);
        paragraph(50, 54, 84);
        // One byte for each tab, in the gap between the ten tab words, which end at 74, and the
        // margins at 84.
        for (int i = 0; i < 10; ++i) b[74 + i] = static_cast<char>(r.kinds[i]);
        break;
    }
    return b;
}

ByteString picture_record(int version, const PictureSpec& p) {
    bool aligned = version == 14;
    // The alignment byte comes after the size word, so in version 14 the data or the index begins
    // at offset 9 instead of 8.
    size_t header = aligned ? 9 : 8;
    ByteString b(header, '\0');
    put32(b, 0, p.position);
    if (aligned) b[8] = static_cast<char>(p.valign);
    if (p.repeat) {
        // This size word marks a repeat: no data follows, only the two-byte index of the record
        // that has it.
        put32(b, 4, 0xFFFFFFFF);
        b += ByteString(2, '\0');
        put16(b, header, p.index);
        return b;
    }
    put32(b, 4, p.size != 0xFFFFFFFE ? p.size : static_cast<uint32_t>(p.data.size()));
    b += p.data;
    // The padding goes by the length of the data alone, and the size word does not count it: 5
    // bytes of data are stored as 6 under a size of 5. The odd header of version 14 is not evened
    // out.
    if (p.data.size() % 2) b += '\0';
    return b;
}

// A resource of the version: the header (or the version word, or nothing
// for version 0), the run records, the picture records.
ByteString resource(int version, const std::vector<RunSpec>& runs, const std::vector<PictureSpec>& pictures = {},
                    int64_t run_count = -1, int picture_count = -1) {
    ByteString b;
    // Only from version 8 on are there counts: the version in two bytes, the runs in four, the
    // pictures in two. Before that just the length of the resource tells how many records it
    // holds, and version 0 begins straight with the first run's start.
    if (version >= 8) {
        b.assign(8, '\0');
        put16(b, 0, static_cast<uint16_t>(version));
        // The count comes in as 64 bits so that -1 can mean the true number while 0xFFFFFFFF can
        // still be asked for as a false one.
        put32(b, 2, static_cast<uint32_t>(run_count >= 0 ? run_count : static_cast<int64_t>(runs.size())));
        put16(b, 6, static_cast<uint16_t>(picture_count >= 0 ? picture_count : static_cast<int>(pictures.size())));
    } else if (version > 0) {
        b.assign(2, '\0');
        put16(b, 0, static_cast<uint16_t>(version));
    }
    for (const RunSpec& r : runs) b += run_record(version, r);
    for (const PictureSpec& p : pictures) b += picture_record(version, p);
    return b;
}

ByteString bytes_of(Handle h) {
    std::vector<uint8_t> b = bytes_in(h);
    return ByteString(b.begin(), b.end());
}

// Holds one open text and two picture handles, which the fixture owns and disposes of itself. The
// helpers work on t, so a test that swaps t for another text turns all of them to that one.
// Font-Alist starts as nil, so a face keeps its name until a test sets a substitute.
class StyleResources : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        open_text_tree();
        t = open_text("t", ":size '(150 . 300)");
        eval_text("(define Fonts '(\"Arial\" \"Courier New\"))");
        eval_text("(define Font-Alist nil)");
        red = make_picture(20, 10, 65535, 0, 0);
        blue = make_picture(8, 6, 0, 0, 65535);
    }
    void TearDown() override {
        DisposeHandle(red);
        DisposeHandle(blue);
        TextTest::TearDown();
    }

    // The reader is called directly here, so the cached measures and the line breaks have to be
    // renewed by hand before a test looks at the lines.
    void read(const ByteString& b, int32_t start, int32_t end) {
        read_style_resource(*t, reinterpret_cast<const uint8_t*>(b.data()), b.size(), start, end);
        text_forget_caches(*t);
        text_rewrap(*t, 0);
    }
    // The handle that the writer returns belongs to the caller: its bytes are copied out and it is
    // disposed of here. Another text than t can be written by passing it as the last argument.
    ByteString write(int32_t start, int32_t end, bool colors, TextObject* of = nullptr) {
        Handle h = text_write_style_res(of ? *of : *t, start, end, colors);
        ByteString b = bytes_of(h);
        DisposeHandle(h);
        return b;
    }
    // An attribute change applies to the selection, so the selection has to be set first.
    void select_and(int32_t a, int32_t b, AttributeChange change) {
        text_set_selection(*t, a, b);
        text_apply_attribute(*t, change);
    }
    // The runs as (start face size style colour paragraph-index).
    std::string runs() {
        std::string out;
        for (int32_t r = 0; r < t->run_count; ++r) {
            const StyleRun& run = t->runs[r];
            const FontRecord& f = t->styles[run.style].font;
            out += "(" + std::to_string(run.start) + " " + f.face + " " + std::to_string(f.size) + " " +
                   std::to_string(f.style) + " " + std::to_string(run.color.red) + "/" + std::to_string(run.color.green) +
                   "/" + std::to_string(run.color.blue) + ")";
        }
        return out;
    }
    const ParagraphFormat& paragraph_of_run(int32_t r) { return t->paragraphs[t->runs[r].paragraph]; }

    // "Hello" TAB " world" CR "Two" TAB TAB TAB " end": the first word
    // bold, 14 and red, " world" blue, the second paragraph centred with
    // tabs, margins and a grid; pictures red at 5, 16 and 18, blue at 17;
    // a linked object over "Tw".
    void make_sample() {
        set_text(*t, "Hello world\rTwo end");
        // Rising order matters: each picture adds one TAB and moves what follows by one, so the
        // places are right only when the earlier pictures are already in. They are then also the
        // final positions, and "Two" begins at 13.
        int32_t places[] = {5, 16, 17, 18};
        Handle shown[] = {red, red, blue, red};
        for (int i = 0; i < 4; ++i) {
            text_set_selection(*t, places[i], places[i]);
            text_insert_picture(*t, shown[i]);
        }
        text_add_linked_object(*t, make_linked("o", 30, 12, 6), 13, 15);
        AttributeChange bold{TextAttribute::STYLE};
        bold.bits = 1;
        bold.mask = -1;
        AttributeChange size{TextAttribute::SIZE};
        size.size = 14;
        AttributeChange color{TextAttribute::COLOR};
        color.color = RGBColor{65535, 0, 0};
        for (const AttributeChange& c : {bold, size, color}) select_and(0, 5, c);
        color.color = RGBColor{0, 0, 65535};
        select_and(6, 12, color);
        AttributeChange centre{TextAttribute::JUSTIFICATION};
        centre.value = 1;
        AttributeChange interline{TextAttribute::INTERLINE};
        interline.value = 150;
        AttributeChange tabs{TextAttribute::TABS};
        tabs.tab_stops[0] = 50;
        tabs.tab_stops[1] = 100;
        tabs.tab_kinds[1] = '.';
        AttributeChange margins{TextAttribute::MARGINS};
        margins.margins[0] = 5, margins.margins[1] = 10, margins.margins[2] = 15;
        AttributeChange grid{TextAttribute::DEFAULT_TAB};
        grid.value = 30;
        // The selection is empty, yet the whole paragraph around 15 takes the changes, since these
        // are paragraph attributes. That is why a run of its own begins at 13.
        for (const AttributeChange& c : {centre, interline, tabs, margins, grid}) select_and(15, 15, c);
        undos();
        sends();
    }

    TextObject* t = nullptr;
    Handle red = 0, blue = 0;
};

}  // namespace


// The font number stays 0, because version 14 stores the face by name. The paragraph fields keep
// their defaults.
RunSpec arial(uint32_t start, uint16_t size, uint16_t style, RGBColor c, uint16_t reserved) {
    RunSpec r{start, c.red, c.green, c.blue, 0, "Arial", style, size};
    r.reserved = reserved;
    return r;
}

// The same values that make_sample gives its second paragraph; a change to one needs the same
// change to the other.
RunSpec centred_paragraph(RunSpec r) {
    r.justification = 1;
    r.interline = 150;
    r.tabs[0] = 50, r.tabs[1] = 100;
    r.kinds[1] = '.';
    r.default_tab = 30;
    r.first = 5, r.left = 10, r.right = 15;
    return r;
}

TEST_F(StyleResources, TheWriterWritesVersion14ByteForByte) {
    make_sample();
    // The runs begin at 0 for the bold word, 5 for the picture's TAB, 6 for the blue word, 12 for
    // the CR and 13 for the second paragraph, which has the plain font but other paragraph fields.
    ASSERT_EQ(t->run_count, 5) << runs();
    ByteString red_data = bytes_of(red), blue_data = bytes_of(blue);
    const RGBColor black{0, 0, 0}, r{65535, 0, 0}, b{0, 0, 65535};
    // The paragraph of the first line is named by four runs, the second's by one.
    ByteString whole = resource(14,
                                {arial(0, 14, 1, r, 4), arial(5, 12, 0, black, 4), arial(6, 12, 0, b, 4),
                                 arial(12, 12, 0, black, 4), centred_paragraph(arial(13, 12, 0, black, 1))},
                                {{5, red_data}, {16, "", true, 0}, {17, blue_data}, {18, "", true, 0}});
    // The linked object over 13 to 15 has no place in the expected bytes: it neither splits a run
    // nor adds a record.
    EXPECT_EQ(write(0, t->length, true), whole);
    // Part of it without colours: its runs from 6, the red picture at 16 the first of its own.
    ByteString part = resource(14, {arial(0, 12, 0, black, 4), arial(6, 12, 0, black, 4), centred_paragraph(arial(7, 12, 0, black, 1))},
                               {{10, red_data}});
    // All positions are less 6: the runs at 6, 12 and 13 become 0, 6 and 7, the picture at 16
    // becomes 10. The end is exclusive, so the blue picture at 17 is left out. The red one is
    // written with its data, since the record at 5 that it would repeat is outside the range.
    EXPECT_EQ(write(6, 17, false), part);
    // One run: the header and one record (set-text keeps the first run's font).
    set_text(*t, "plain");
    EXPECT_EQ(write(0, 5, true), resource(14, {arial(0, 14, 1, black, 1)}));
    // 8 bytes of header and 92 for the one record.
    EXPECT_EQ(write(0, 5, true).size(), 100u);
}

TEST_F(StyleResources, WrittenReadAndWrittenAgainIsTheSame) {
    make_sample();
    ByteString first = write(0, t->length, true);
    std::string characters = contents(*t);
    TextObject* u = open_text("u", ":size '(150 . 300) :position '(10 . 170)");
    // The characters bring the TABs at 5, 16, 17 and 18 with them; a picture record is only taken
    // where a TAB stands.
    set_text(*u, characters);
    // From here on t is the new text and u the sample.
    std::swap(t, u);
    read(first, 0, t->length);
    EXPECT_EQ(broken_invariants(*t), "");
    EXPECT_EQ(write(0, t->length, true), first);
    // The same picture twice shares one resource.
    EXPECT_EQ(t->picture_count, 4);
    EXPECT_EQ(t->pictures[0].resource_id, t->pictures[1].resource_id);
    EXPECT_EQ(t->pictures[0].resource_id, t->pictures[3].resource_id);
    EXPECT_NE(t->pictures[0].resource_id, t->pictures[2].resource_id);
    // Without colours the runs read back black.
    set_text(*t, characters);
    read(write(0, u->length, false, u), 0, t->length);
    for (int32_t r = 0; r < t->run_count; ++r) EXPECT_EQ(t->runs[r].color, (RGBColor{0, 0, 0})) << runs();
    EXPECT_EQ(broken_invariants(*t), "");
}

// Each layout: three records, the second inside the first paragraph (its
// paragraph fields not used), the third at the start of the second; from
// version 8 on a picture and a repeat of it.
TEST_F(StyleResources, EveryVersionReadsItsLayout) {
    // The TABs for the pictures are at 2 and 7, and the second paragraph begins at 7, after the CR
    // at 6.
    const std::string text = "ab\tdef\r\tg";
    for (int version : {0, 2, 5, 6, 7, 8, 9, 10, 11, 12, 14}) {
        SCOPED_TRACE("version " + std::to_string(version));
        set_text(*t, text);
        RunSpec first{0, 1000, 2000, 3000, 3, "Courier New", 2, 12};
        first.justification = -1, first.interline = 120;
        first.tabs[0] = 40, first.tabs[1] = 80;
        first.kinds[0] = 2, first.kinds[1] = 46;
        first.default_tab = 30, first.first = 4, first.left = 5, first.right = 6;
        RunSpec second{3, 0, 0, 65535, 4, "Arial", 1, 10};
        second.justification = 1, second.interline = 90;
        RunSpec third{7, 5, 6, 7, 3, "Courier New", 0, 14};
        third.justification = 1, third.interline = 100;
        third.tabs[0] = 60;
        third.default_tab = 20, third.first = 1, third.left = 2, third.right = 3;
        std::vector<PictureSpec> pictures;
        if (version >= 8) pictures = {{2, bytes_of(red), false, 0, 1}, {7, "", true, 0, 2}};
        read(resource(version, {first, second, third}, pictures), 0, t->length);
        ASSERT_EQ(broken_invariants(*t), "");

        // Versions 6 and 7, 8 and 9, 10 and 11 share their layouts in pairs and differ in how the
        // size is read: a 12 becomes 9 in version 6 and stays 12 in version 7.
        bool converts = version == 0 || version == 2 || version == 5 || version == 6 || version == 8 || version == 10;
        bool named = version >= 12;
        auto face = [&](int number, const char* name) { return std::string(named ? name : face_for_number(number)); };
        auto size = [&](int n) { return std::to_string(converts ? convert_mac_font_size(n) : n); };
        EXPECT_EQ(runs(), "(0 " + face(3, "Courier New") + " " + size(12) + " 2 1000/2000/3000)(3 " + face(4, "Arial") +
                              " " + size(10) + " 1 0/0/65535)(7 " + face(3, "Courier New") + " " + size(14) +
                              " 0 5/6/7)");
        const ParagraphFormat &p0 = paragraph_of_run(0), &p1 = paragraph_of_run(1), &p2 = paragraph_of_run(2);
        EXPECT_EQ(t->runs[0].paragraph, t->runs[1].paragraph);
        // What a version does not store must read as the plain default, so each check below names
        // both values.
        bool justified = version >= 2, tabbed = version >= 8, kinds = version == 14;
        EXPECT_EQ(p0.justification, justified ? -1 : 0);
        EXPECT_EQ(p0.interline, justified ? 120 : 100);
        EXPECT_EQ(p0.tab_stops[1], tabbed ? 80 : 0);
        EXPECT_EQ(p0.tab_kinds[1], kinds ? 46 : 0);
        EXPECT_EQ(p0.default_tab, tabbed ? 30 : 24);
        EXPECT_EQ(p0.right_margin, tabbed ? 6 : 0);
        // The second run begins at 3, inside the first paragraph, so its own interline of 90 must
        // not show: both runs give 120, or 100 in version 0.
        EXPECT_EQ(p1.interline, p0.interline);
        EXPECT_EQ(p2.justification, justified ? 1 : 0);
        EXPECT_EQ(p2.tab_stops[0], tabbed ? 60 : 0);
        EXPECT_EQ(p2.left_margin, tabbed ? 2 : 0);
        if (version >= 8) {
            ASSERT_EQ(t->picture_count, 2);
            EXPECT_EQ(t->pictures[0].position, 2);
            EXPECT_EQ(t->pictures[1].position, 7);
            EXPECT_EQ(t->pictures[0].resource_id, t->pictures[1].resource_id);
            EXPECT_EQ(t->pictures[0].valign, kinds ? 1 : 0);
            EXPECT_EQ(t->pictures[1].valign, kinds ? 2 : 0);
            EXPECT_EQ(t->pictures[0].width, 24);
        } else {
            EXPECT_EQ(t->picture_count, 0);
        }
        EXPECT_EQ(lines_differ_from_layout(*t), "");
    }
}

TEST_F(StyleResources, OldSizesAreConverted) {
    const std::pair<uint16_t, int16_t> cases[] = {{0, 9}, {12, 9}, {9, 7}, {10, 8}, {14, 12}, {20, 14}, {24, 16}, {7, 4}};
    for (auto [size, read] : cases) EXPECT_EQ(convert_mac_font_size(size), read) << size;
}

// A face that is not installed takes the one Font-Alist gives it, else
// that of its t entry; an entry that is no pair of strings is passed
// over; a substitute is cut at 31 characters.
TEST_F(StyleResources, FacesNotInstalledAreSubstituted) {
    // Names are compared whole, so "No" does not take the entry for "Nope". An installed face
    // stays even when an entry names it: Courier New does not become Symbol.
    struct Case {
        const char* alist;
        const char* face;
        const char* read;
    } cases[] = {
        {"nil", "Nope", "Nope"},
        {"'((\"Nope\" . \"Courier New\"))", "Nope", "Courier New"},
        {"'((\"Nope\" . \"Courier New\") (t . \"Arial\"))", "Other", "Arial"},
        {"'(5 (\"Other\" . 7) (\"Other\") (t . \"Arial\"))", "Other", "Arial"},
        {"'((\"Courier New\" . \"Symbol\"))", "Courier New", "Courier New"},
        {"'((t . \"An extremely long face name of forty\"))", "Nope", "An extremely long face name of "},
        {"'((\"Nope\" . \"Courier New\"))", "No", "No"},
    };
    for (const Case& c : cases) {
        // Only these two layouts store a face name.
        for (int version : {12, 14}) {
            SCOPED_TRACE(std::string(c.alist) + " " + c.face + " version " + std::to_string(version));
            eval_text((std::string("(set! Font-Alist ") + c.alist + ")").c_str());
            set_text(*t, "abc");
            read(resource(version, {RunSpec{0, 0, 0, 0, 0, c.face, 0, 12}}), 0, 3);
            EXPECT_STREQ(t->styles[t->runs[0].style].font.face, c.read);
        }
    }
}

TEST_F(StyleResources, AnUnknownVersionIsRefusedAndNothingIsRead) {
    set_text(*t, "abc");
    for (int version : {1, 3, 4, 13, 15, -1}) {
        // A valid resource with only its version word overwritten. Its bold style, size 20 and
        // colour would show in the runs if the record were applied despite the error.
        ByteString b = resource(14, {RunSpec{0, 1, 2, 3, 0, "Arial", 1, 20}});
        // -1 is stored as 0xFFFF, and the report must give it as -1 again, so the word is read as
        // signed.
        put16(b, 0, static_cast<uint16_t>(version));
        expect_error(0, [&] { read_style_resource(*t, reinterpret_cast<const uint8_t*>(b.data()), b.size(), 0, 3); });
        EXPECT_EQ(std::string(error_report), "Error: Bad version (" + std::to_string(version) + ") in set_style_res");
        EXPECT_EQ(runs(), "(0 Arial 12 0 0/0/0)");
    }
    // Nothing, or a single byte, applies nothing.
    read("", 0, 3);
    // A single byte is only half of a version word.
    read("\x0E", 0, 3);
    set_style_res(*t, 0, 0, 3);
    EXPECT_EQ(runs(), "(0 Arial 12 0 0/0/0)");
}

// Damage the reader takes in its stride: starts out of order or past the
// range, pictures off their placeholders or out of the range,
// back-references to nothing before, faces too long and unterminated.
TEST_F(StyleResources, DamagedRecordsStayInsideTheRange) {
    const std::string text = "ab\tdef\r\tg";
    RunSpec a{5, 1, 0, 0, 0, "Arial", 1, 12}, b{2, 2, 0, 0, 0, "Arial", 2, 12}, c{1000, 3, 0, 0, 0, "Arial", 4, 12};
    set_text(*t, text);
    // Starts count from 2, so a lands at 7. b would land at 4 but is held at 7, where it takes a's
    // place. c would land at 1002 and is held at the end, 8, where it covers nothing, so the
    // character at 8 keeps its old style.
    read(resource(14, {a, b, c}), 2, 8);
    EXPECT_EQ(broken_invariants(*t), "");
    // The first run stays where it was; a, then b at a's place, c at the end.
    EXPECT_EQ(runs(), "(0 Arial 12 0 0/0/0)(7 Arial 12 2 2/0/0)(8 Arial 12 0 0/0/0)");

    set_text(*t, text);
    ByteString red_data = bytes_of(red);
    // The last record names number 3, the picture at 7, counted with the dropped records before
    // it.
    read(resource(14, {RunSpec{0, 0, 0, 0, 0, "Arial", 0, 12}},
                  {{0, red_data}, {2, "", true, 1}, {2, "", true, 5}, {7, red_data}, {30, red_data}, {2, "", true, 3}}),
         0, 9);
    // Off a TAB, a repeat of itself, of a later record, out of the range:
    // dropped; the repeat of the one at 7 taken at 2.
    ASSERT_EQ(t->picture_count, 2);
    // The pictures are kept in order of position, although the record for 2 came after the one for
    // 7.
    EXPECT_EQ(t->pictures[0].position, 2);
    EXPECT_EQ(t->pictures[1].position, 7);
    EXPECT_EQ(broken_invariants(*t), "");

    for (int length : {31, 32, 255}) {
        set_text(*t, text);
        RunSpec long_face{0, 0, 0, 0, 0, std::string(32, 'x'), 0, 12};
        // Whatever length is claimed, 31 characters are kept.
        long_face.face_length = length;
        read(resource(14, {long_face}), 0, 9);
        EXPECT_EQ(std::string(t->styles[t->runs[0].style].font.face), std::string(31, 'x'));
    }
}

// Valid resources of four layouts cut at every length, and damaged in the
// ways a foreign program might: counts, starts, faces and picture sizes,
// then random bytes. Each is read from a buffer whose end is the last
// readable byte; after each the text's invariants hold.
TEST_F(StyleResources, CutAndDamagedResourcesAreReadWithinTheirBytes) {
    const std::string text = "ab\tdef\r\tg\tend";
    ByteString red_data = bytes_of(red);
    RunSpec a{0, 1, 2, 3, 3, "Arial", 1, 12}, b{3, 4, 5, 6, 4, "Courier New", 2, 10}, c{7, 7, 8, 9, 3, "Nope", 0, 14};
    c.tabs[0] = 30;
    std::vector<PictureSpec> pictures = {{2, red_data, false, 0, 1}, {7, "", true, 0, 2}, {9, red_data}};
    std::vector<ByteString> valid = {resource(14, {a, b, c}, pictures), resource(8, {a, b, c}, pictures), resource(2, {a, b}),
                                     resource(0, {a, b, c})};
    std::vector<ByteString> damaged;
    for (int version : {8, 14}) {
        // Counts below the three records that are there, and counts far beyond what the bytes can
        // hold.
        for (uint32_t count : {0u, 1u, 0x7FFFu, 0xFFFFFFFFu}) {
            damaged.push_back(resource(version, {a, b, c}, pictures, count));
            damaged.push_back(resource(version, {a, b, c}, pictures, -1, static_cast<int>(count & 0xFFFF)));
        }
        for (uint32_t start : {0u, 1u, 1000u, 0xFFFFFFFFu}) {
            RunSpec late = b;
            late.start = start;
            // The starts run 7, then the odd one, then 0, so the records are also out of order.
            damaged.push_back(resource(version, {c, late, a}, pictures));
        }
        for (int length : {31, 32, 255}) {
            RunSpec open_face = a;
            open_face.face = std::string(32, 'f');
            open_face.face_length = length;
            damaged.push_back(resource(version, {open_face, b}, pictures));
        }
        for (uint32_t size : {1u, 3u, 0u, 0xFFFFFFFEu}) {
            PictureSpec odd = pictures[0];
            odd.size = size;
            damaged.push_back(resource(version, {a}, {odd, pictures[1], pictures[2]}));
        }
        // For the first record 0 is itself, for the second an earlier one; 1 and 2 reach the
        // record itself or later ones, 9 and 0xFFFF lie beyond the three records.
        for (uint16_t index : {0, 1, 2, 9, 0xFFFF}) {
            damaged.push_back(resource(version, {a}, {{2, "", true, index}, {7, "", true, index}, pictures[2]}));
        }
    }
    // The fixed seed gives the same bytes on each run, so the number in a failure message can be
    // found again.
    std::mt19937 random(37);
    for (int i = 0; i < 150; ++i) {
        ByteString b = valid[i % 2];
        for (int k = 0; k < 1 + i % 4; ++k) b[random() % b.size()] = static_cast<char>(random());
        damaged.push_back(b);
    }
    size_t largest = 0;
    for (const ByteString& b : valid) largest = std::max(largest, b.size());
    for (const ByteString& b : damaged) largest = std::max(largest, b.size());
    GuardedBuffer guarded(largest);
    eval_text("(set! Font-Alist '((t . \"Arial\")))");
    // The read helper will not do here: it passes the string's own bytes, whose end is not the end
    // of readable memory, so a read past them could go unnoticed. An ASSERT that fails in here
    // leaves only this function, and the loops below go on to the next resource.
    auto read_guarded = [&](const ByteString& b, size_t n, const std::string& what) {
        // Set anew each time, so that the runs and pictures of the last resource do not carry
        // over.
        set_text(*t, text);
        const uint8_t* bytes = guarded.place(reinterpret_cast<const uint8_t*>(b.data()), n);
        read_style_resource(*t, bytes, n, 0, t->length);
        text_forget_caches(*t);
        text_rewrap(*t, 0);
        ASSERT_EQ(broken_invariants(*t), "") << what;
        ASSERT_EQ(contents(*t), text) << what;
        for (int32_t r = 0; r < t->run_count; ++r) {
            ASSERT_LE(std::strlen(t->styles[t->runs[r].style].font.face), 31u) << what;
        }
    };
    for (size_t v = 0; v < valid.size(); ++v) {
        // From no bytes at all up to the whole resource, which must read as well.
        for (size_t n = 0; n <= valid[v].size(); ++n) {
            read_guarded(valid[v], n, "resource " + std::to_string(v) + " cut at " + std::to_string(n));
        }
    }
    for (size_t d = 0; d < damaged.size(); ++d) {
        // Random bytes may make any version word.
        CatchFrame top;
        top.tag = sym_toplevel;
        // Linked before the read, so that an error for a bad version has a toplevel to unwind to
        // and arrives as the exception caught below. The checks after the read are then skipped
        // for that resource, and the loop goes on.
        top.link();
        try {
            read_guarded(damaged[d], damaged[d].size(), "damaged resource " + std::to_string(d));
        } catch (const thrower&) {
        }
    }
}

}  // namespace tolvar::test
