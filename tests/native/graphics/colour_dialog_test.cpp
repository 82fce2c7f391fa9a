// The colour dialog primitive: its request and its answer, through the
// seam and through the real dialog cancelled from inside its loop.
#include <windows.h>
#include <commdlg.h>

#include "core/eval.h"
#include "core/registration.h"
#include "graphics/seams.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/dialog_canceller.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

CHOOSECOLORA seen;
COLORREF seen_custom[16];

BOOL choose_dark_green(CHOOSECOLORA* request) {
    seen = *request;
    for (int i = 0; i < 16; ++i) seen_custom[i] = request->lpCustColors[i];
    request->rgbResult = RGB(0, 100, 0);
    return TRUE;
}
BOOL cancel(CHOOSECOLORA*) { return FALSE; }

bool answers(const char* form, const char* expected) {
    return eval_text((std::string("(equal? ") + form + " '" + expected + ")").c_str()) == t_object;
}

class ColourDialog : public BootedTest {};

}  // namespace

TEST_F(ColourDialog, TheRequestAndTheChosenColour) {
    seam::SeamGuard<BOOL (*)(CHOOSECOLORA*)> guard(seam::choose_color, choose_dark_green);
    EXPECT_TRUE(answers("(tolvar-choose-color 1 2 '(65535 32768 255))", "(0 25600 0)"));
    EXPECT_EQ(seen.lStructSize, 36u);
    EXPECT_EQ(seen.rgbResult, RGB(255, 128, 0));
    EXPECT_EQ(seen.Flags, static_cast<DWORD>(CC_RGBINIT | CC_FULLOPEN));
    for (COLORREF c : seen_custom) EXPECT_EQ(c, RGB(255, 255, 255));
    eval_text("(tolvar-choose-color nil nil nil)");
    EXPECT_EQ(seen.rgbResult, 0u);
}

TEST_F(ColourDialog, CancelledItAnswersTheInitialColour) {
    seam::SeamGuard<BOOL (*)(CHOOSECOLORA*)> guard(seam::choose_color, cancel);
    EXPECT_TRUE(answers("(tolvar-choose-color nil nil '(65535 0 0))", "(65280 0 0)"));
    EXPECT_TRUE(answers("(tolvar-choose-color nil nil nil)", "(0 0 0)"));
}

TEST_F(ColourDialog, TheRealDialogCancelled) {
    DialogCanceller canceller;
    EXPECT_TRUE(answers("(tolvar-choose-color nil nil '(65535 0 0))", "(65280 0 0)"));
    EXPECT_GT(canceller.cancelled(), 0);
}
