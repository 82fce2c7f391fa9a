// Attributes changed over the selection, checked against the text's
// invariants and a full layout after each change, over fixed metrics; and
// the class's refusal of a native object that is no text.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/errors.h"
#include "core/eval.h"
#include "tests/support/forms.h"
#include "tests/support/test_support.h"
#include "tests/support/text/text_fixture.h"
#include "text/style_runs.h"
#include "text/text_attributes.h"
#include "text/text_buffer.h"
#include "text/text_editing.h"
#include "text/text_selection.h"

namespace tolvar::test {
namespace {

class Attributes : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        open_text_tree();
        t = open_text("t");
    }
    TextObject* t = nullptr;
};

// A seeded sequence of attribute changes and edits over random ranges:
// the counts stay exact, the runs ordered, the lines those of a full
// layout, and the characters those typed.
TEST_F(Attributes, ChangesKeepTheTextWhole) {
    std::string model = "One two three four five\rsix seven\r\reight nine ten eleven twelve thirteen fourteen";
    set_text(*t, model);
    std::mt19937 random(105);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    for (int step = 0; step < 400; ++step) {
        int32_t a = pick(t->length + 1), b = pick(3) ? std::min(t->length, a + pick(20)) : a;
        text_set_selection(*t, a, b);
        AttributeChange c{static_cast<TextAttribute>(pick(9))};
        c.color = RGBColor{static_cast<uint16_t>(pick(2) * 65535), 0, 0};
        c.bits = static_cast<int16_t>(pick(8));
        c.mask = pick(2) ? static_cast<int16_t>(-1) : static_cast<int16_t>(pick(8));
        c.size = static_cast<int16_t>(8 + 4 * pick(4));
        std::snprintf(c.face, sizeof c.face, "%s", pick(2) ? "Arial" : "Courier New");
        c.value = static_cast<int16_t>(c.attribute == TextAttribute::INTERLINE ? 50 + 50 * pick(3) : pick(3) - 1);
        c.margins[0] = static_cast<int16_t>(pick(3) * 10), c.margins[2] = static_cast<int16_t>(pick(3) * 20);
        c.tab_stops[0] = static_cast<int16_t>(pick(3) * 40), c.tab_kinds[0] = pick(2) ? '.' : 0;
        std::string what = "change " + std::to_string(static_cast<int>(c.attribute)) + " over " + std::to_string(a) +
                           " " + std::to_string(b);
        text_apply_attribute(*t, c);
        if (pick(4) == 0) {
            char ch = "ab \r"[pick(4)];
            what += ", then type " + std::to_string(ch);
            model.replace(text_selection_start(*t), text_selection_end(*t) - text_selection_start(*t), 1, ch);
            t->key_down(static_cast<uint8_t>(ch));
        }
        undos();
        ASSERT_EQ(broken_invariants(*t), "") << "step " << step << ": " << what;
        ASSERT_EQ(lines_differ_from_layout(*t), "") << "step " << step << ": " << what;
        ASSERT_EQ(contents(*t), model) << "step " << step << ": " << what;
    }
}

// Equal neighbours merge again: a colour set and taken back leaves one run.
TEST_F(Attributes, TheOldValueBackMergesTheRuns) {
    set_text(*t, "one two three");
    AttributeChange red{TextAttribute::COLOR};
    red.color = RGBColor{65535, 0, 0};
    text_set_selection(*t, 4, 7);
    text_apply_attribute(*t, red);
    EXPECT_EQ(t->run_count, 3);
    red.color = RGBColor{0, 0, 0};
    text_apply_attribute(*t, red);
    EXPECT_EQ(t->run_count, 1);
    EXPECT_EQ(broken_invariants(*t), "");
}

TEST_F(Attributes, ANativeObjectThatIsNoTextIsRefused) {
    Value window = sys->language_object;
    expect_error(ERR_TYPE, window, [&] { text_object_of(window); });
    expect_error(ERR_TYPE, [&] { eval_text("(send (make-instance rtext) get-text)"); });
}

}  // namespace
}  // namespace tolvar::test
