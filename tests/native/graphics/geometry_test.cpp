// The parts of a rect by selector keyword, and the native rect operations
// the primitives do not show.
#include "core/symbols.h"
#include "graphics/geometry.h"
#include "library/equality.h"
#include "tests/support/forms.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

class Geometry : public BootedTest {};

TEST_F(Geometry, RectSelect) {
    const RECT r{-3, 4, 12, 25};
    struct Case {
        const char* keyword;
        const char* expected;
    } cases[] = {
        {":left", "-3"},          {":top", "4"},           {":right", "12"},          {":bottom", "25"},
        {":width", "15"},         {":height", "21"},       {":center-x", "4"},        {":center-y", "14"},
        {":position", "(4 . -3)"}, {":size", "(21 . 15)"}, {":center", "(14 . 4)"},   {":other", "(-3 4 12 25)"},
    };
    for (const Case& c : cases) {
        Value answer = rect_select(r, intern_keyword(c.keyword));
        Value expected = eval_text((std::string("'") + c.expected).c_str());
        EXPECT_TRUE(values_equal(answer, expected)) << c.keyword;
    }
    EXPECT_TRUE(values_equal(rect_select(r, nil), eval_text("'(-3 4 12 25)")));
    // Truncating toward zero.
    EXPECT_EQ(rect_select(RECT{-5, -5, 0, 0}, kw_center_x), make_fixnum(-2));
}

TEST_F(Geometry, RectOperations) {
    EXPECT_TRUE(rect_in_rect(RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}));
    EXPECT_FALSE(rect_in_rect(RECT{0, 0, 11, 10}, RECT{0, 0, 10, 10}));
    RECT u = union_rect_nonempty(RECT{5, 5, 5, 9}, RECT{1, 2, 3, 4});
    EXPECT_EQ(u.left, 1);
    EXPECT_EQ(u.bottom, 4);
    RECT i = intersect_rect(RECT{0, 0, 5, 5}, RECT{6, 6, 9, 9});
    EXPECT_TRUE(i.left == 0 && i.top == 0 && i.right == 0 && i.bottom == 0);
    POINT size = rect_size_point(RECT{0, 0, 70000, 10});
    EXPECT_EQ(size.x, 70000 - 65536);
    RECT d = rect_from_point_and_delta(10, 10, -4, -6);
    EXPECT_TRUE(d.left == 6 && d.top == 4 && d.right == 10 && d.bottom == 10);
}
