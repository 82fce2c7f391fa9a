// get-dotmark reads the user's decimal separator from win.ini, which the
// test sets in the prefix for each case and puts back after.
#include <windows.h>

#include <string>

#include "core/number_text.h"
#include "tests/support/forms.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// The entry as it was, or none.
class SavedDecimalEntry {
public:
    SavedDecimalEntry() {
        char value[64];
        GetProfileStringA("intl", "sDecimal", "\x01", value, sizeof value);
        present_ = std::string(value) != "\x01";
        value_ = value;
    }
    ~SavedDecimalEntry() { WriteProfileStringA("intl", "sDecimal", present_ ? value_.c_str() : nullptr); }

private:
    bool present_;
    std::string value_;
};

}  // namespace

class DecimalMark : public BootedTest {};

TEST_F(DecimalMark, TheSeparatorOfWinIni) {
    SavedDecimalEntry saved;
    struct Case {
        const char* entry;  // null: no entry
        int32_t code;
    };
    const Case cases[] = {{",", 44}, {nullptr, 46}, {"", 0}, {".", 46}, {"'x", 39}, {"\xE9", -23}};
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteProfileStringA("intl", "sDecimal", c.entry));
        EXPECT_EQ(eval_text("(get-dotmark)"), make_fixnum(c.code)) << (c.entry ? c.entry : "no entry");
    }
    EXPECT_EQ(decimal_mark, '.') << "the system's own mark is left alone";
}
