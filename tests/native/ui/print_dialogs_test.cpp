// Printing through the platform's own calls under Wine, where there is no
// printer: the page rect's default asked without showing anything, and
// the print dialog, which a timer cancels from inside its loop.
#include <windows.h>

#include "core/eval.h"
#include "tests/support/forms.h"
#include "tests/support/graphics/dialog_canceller.h"
#include "tests/support/output_capture.h"
#include "tests/support/ui/painting_fixture.h"
#include "ui/events/print_job.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class PrintDialogs : public PaintingTest {
protected:
    void SetUp() override {
        PaintingTest::SetUp();
        free_print_records();
        open_shown_tree();
    }
    void TearDown() override {
        free_print_records();
        PaintingTest::TearDown();
    }
};

TEST_F(PrintDialogs, WithoutAPrinterThePageIsTheDefaultAndTheDialogIsCancelled) {
    DialogCanceller canceller;
    EXPECT_EQ(printed(eval_text("(get-print-rect nil)")), "(0 0 576 731)");
    EXPECT_EQ(canceller.cancelled(), 0);
    EXPECT_EQ(printed(eval_text("(send (window-named 's test-kept-windows) do-print)")), "()");
    EXPECT_GT(canceller.cancelled(), 0);
    EXPECT_EQ(printed(eval_text("(type-of Print-Error)")), "pointer");
    EXPECT_FALSE(print_job_open());
}

}  // namespace
