// The font dialog primitive: the request it makes of the record, what it
// writes back, the fields it keeps unset, the records it refuses, a string
// record moved while the dialog runs; and the real dialog cancelled from
// inside its loop.
#include <windows.h>
#include <commdlg.h>

#include <cstring>

#include "core/collector.h"
#include "core/eval.h"
#include "core/registration.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "graphics/seams.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/dialog_canceller.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

CHOOSEFONTA seen;
LOGFONTA seen_font;
DWORD clear_flags = 0;  // what the user's choice clears of the flags
void (*while_open)() = nullptr;

LOGFONTA font_of(LONG height, LONG weight, const char* face) {
    LOGFONTA f{};
    f.lfHeight = height;
    f.lfWeight = weight;
    std::strncpy(f.lfFaceName, face, sizeof f.lfFaceName - 1);
    return f;
}

const LOGFONTA chosen = [] {
    LOGFONTA f = font_of(-16, FW_BOLD, "System");
    f.lfItalic = 1;
    return f;
}();

BOOL choose_system_bold(CHOOSEFONTA* request) {
    seen = *request;
    seen_font = *request->lpLogFont;
    *request->lpLogFont = chosen;
    request->Flags &= ~clear_flags;
    if (while_open) while_open();
    return TRUE;
}
BOOL cancel(CHOOSEFONTA* request) {
    request->lpLogFont->lfHeight = 99;  // a dialog's working copy, not the record
    return FALSE;
}

class FontDialog : public BootedTest {
protected:
    void TearDown() override {
        clear_flags = 0;
        while_open = nullptr;
        BootedTest::TearDown();
    }
    // A 60-byte memory block holding the font, as the global record.
    LOGFONTA* block_record(const LOGFONTA& font) {
        eval_text("(define record (new-ptr 60))");
        Value block = symbol_global_value(sym("record"));
        auto* bytes = cell_data_pointer<LOGFONTA>(block);
        *bytes = font;
        return bytes;
    }
};

constexpr DWORD BASE_FLAGS = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
constexpr DWORD UNSET_FLAGS = CF_NOFACESEL | CF_NOSTYLESEL | CF_NOSIZESEL;

}  // namespace

TEST_F(FontDialog, TheRequestAndTheChosenFont) {
    seam::SeamGuard<BOOL (*)(CHOOSEFONTA*)> guard(seam::choose_font, choose_system_bold);
    HostWindow frame;
    const LOGFONTA start = font_of(-12, FW_NORMAL, "Tahoma");
    LOGFONTA* record = block_record(start);
    EXPECT_EQ(eval_text("(choose-font record)"), t_object);
    EXPECT_EQ(seen.lStructSize, sizeof(CHOOSEFONTA));
    EXPECT_EQ(seen.hwndOwner, frame.handle());
    EXPECT_EQ(seen.hDC, nullptr);
    EXPECT_EQ(seen.Flags, BASE_FLAGS | CF_FORCEFONTEXIST);
    EXPECT_EQ(std::memcmp(&seen_font, &start, sizeof start), 0) << "the dialog starts from a copy";
    EXPECT_NE(seen.lpLogFont, record);
    EXPECT_EQ(std::memcmp(record, &chosen, sizeof chosen), 0);
}

TEST_F(FontDialog, UnsetFieldsAreNotOfferedAndStayUnset) {
    seam::SeamGuard<BOOL (*)(CHOOSEFONTA*)> guard(seam::choose_font, choose_system_bold);
    LOGFONTA* record = block_record(font_of(0, 0, ""));
    EXPECT_EQ(eval_text("(choose-font record)"), t_object);
    EXPECT_EQ(seen.Flags, BASE_FLAGS | UNSET_FLAGS);
    EXPECT_EQ(record->lfFaceName[0], 0);
    EXPECT_EQ(record->lfWeight, 0);
    EXPECT_EQ(record->lfHeight, 0);
    EXPECT_EQ(record->lfItalic, 1) << "what was chosen is kept";

    // A field the user chose leaves its flag cleared, and is kept.
    clear_flags = CF_NOFACESEL | CF_NOSIZESEL;
    record = block_record(font_of(0, 0, ""));
    EXPECT_EQ(eval_text("(choose-font record)"), t_object);
    EXPECT_STREQ(record->lfFaceName, "System");
    EXPECT_EQ(record->lfHeight, -16);
    EXPECT_EQ(record->lfWeight, 0);
}

TEST_F(FontDialog, CancelledTheRecordIsUnchanged) {
    seam::SeamGuard<BOOL (*)(CHOOSEFONTA*)> guard(seam::choose_font, cancel);
    const LOGFONTA start = font_of(-12, FW_NORMAL, "Tahoma");
    LOGFONTA* record = block_record(start);
    EXPECT_EQ(eval_text("(choose-font record)"), nil);
    EXPECT_EQ(std::memcmp(record, &start, sizeof start), 0);
}

TEST_F(FontDialog, ARecordShorterThanALogfontIsRefused) {
    seam::SeamGuard<BOOL (*)(CHOOSEFONTA*)> guard(seam::choose_font, choose_system_bold);
    for (const char* form : {"(define short (make-string 59))", "(define short (new-ptr 59))", "(define short 5)"}) {
        eval_text(form);
        Value culprit = symbol_global_value(sym("short"));
        expect_error(2, culprit, [] { eval_text("(choose-font short)"); });
    }
    eval_text("(define long (make-string 60))");
    EXPECT_EQ(eval_text("(choose-font long)"), t_object);
}

TEST_F(FontDialog, AStringMovedWhileTheDialogRunsIsFoundAgain) {
    seam::SeamGuard<BOOL (*)(CHOOSEFONTA*)> guard(seam::choose_font, choose_system_bold);
    eval_text("(define junk (make-string 300))");
    eval_text("(define record (make-string 60))");
    static const char* before;
    before = string_chars(symbol_global_value(sym("record")));
    while_open = [] {
        set_symbol_global_value(sym("junk"), nil);
        collect_garbage(0);
    };
    EXPECT_EQ(eval_text("(choose-font record)"), t_object);
    const char* after = string_chars(symbol_global_value(sym("record")));
    ASSERT_NE(after, before) << "the collection moved the string";
    EXPECT_EQ(std::memcmp(after, &chosen, sizeof chosen), 0);
}

TEST_F(FontDialog, TheRealDialogCancelled) {
    const LOGFONTA start = font_of(-12, FW_NORMAL, "MS Sans Serif");
    LOGFONTA* record = block_record(start);
    DialogCanceller canceller;
    EXPECT_EQ(eval_text("(choose-font record)"), nil);
    EXPECT_GT(canceller.cancelled(), 0);
    EXPECT_EQ(std::memcmp(record, &start, sizeof start), 0);
}
