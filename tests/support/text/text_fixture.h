// Text views opened through the language, as an image opens them: a class
// rtext over obj-text with the recorder's creation slots (recorder_fixture.h)
// plus editable? and full-line-only?, whose methods log what the text
// sends: (set-dirty), (adjust-scroll), (scroll-window dh dv), (select) and,
// from the linked objects of the class lnk (slots tag, w, h, c),
// (position tag (v . h)) and (closed tag text), the text as the object's
// owner (the last text that placed it) shows then. line-height answers the
// global text-line-height. save-undo keeps its records for undos().
//
// The fonts are measured by fixed metrics unless a test asks for the
// platform's (use_platform_fonts): at size s a face has height s + 3,
// ascent s, and each code the width of widths[code] scaled by s / 12.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/seams.h"
#include "tests/support/ui/recorder_fixture.h"
#include "text/style_tables.h"
#include "text/text_object.h"

namespace tolvar::test {

// The width of each code at size 12: 6 by default, the space 4, 'i' 3,
// 'W' 12, '.' 3.
struct FixedMetrics {
    std::array<int32_t, 256> widths;
    FixedMetrics();
    static void measure(TextObject& t, const FontRecord& font, FontMeasure& out);
};
extern FixedMetrics fixed_metrics;

struct UndoSeen {
    int kind, position, length;
    std::string saved, typed;
    bool has_typed;
};

class TextTest : public RecorderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The root, the blotter (600 x 400), the system window "s" (400 x 300
    // at (10, 10)), shown.
    void open_text_tree();
    // A text view of the class rtext under "s" with the properties; its
    // default: 200 wide, 150 high at (10, 10).
    TextObject* open_text(const char* name, const std::string& properties = "", const std::string& settings = "");
    // A linked object of the class lnk, kept by the fixture.
    Value make_linked(const char* tag, int width, int height, int centre);
    // PICT data of a frame of that size painted in one colour, in a handle.
    static Handle make_picture(int width, int height, uint16_t red, uint16_t green, uint16_t blue);
    void use_platform_fonts();

public:
    // The text across the gap.
    static std::string contents(const TextObject& t);
    // What the invariants find wrong, "" when they hold: reference counts,
    // runs and lines in order with their sentinels, pictures sorted, the
    // gap closed outside a run.
    static std::string broken_invariants(const TextObject& t);
    // The line records differ from what a full layout makes ("" when not).
    static std::string lines_differ_from_layout(TextObject& t);
protected:
    // The log of sends since the last call, printed.
    std::string sends();
    // The undo records received since the last call, their handles read
    // and disposed.
    std::vector<UndoSeen> undos();
    // Replaces the text, then ends any run.
    static void set_text(TextObject& t, const std::string& s);
    static void type(TextObject& t, const std::string& s);
    // A paragraph format given to every run, the text wrapped again.
    static void set_paragraph(TextObject& t, const ParagraphFormat& f);

private:
    seam::SeamGuard<void (*)(TextObject&, const FontRecord&, FontMeasure&)>* metrics_ = nullptr;
};

}  // namespace tolvar::test
