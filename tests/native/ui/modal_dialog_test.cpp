// Modal resource dialogs among the program's windows: the frame's owned
// windows disabled meanwhile and enabled after, the window trees left as
// they are while it runs (nested dialogs too), and the end codes.
#include <string>
#include <vector>

#include "core/seams.h"
#include "graphics/private_messages.h"
#include "tests/support/forms.h"
#include "tests/support/ui/recorder_fixture.h"
#include "ui/events/modal_dialog.h"
#include "ui/window/activation.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// The dialog that runs, the outer one not counted while a nested one runs.
HWND outer_dialog = nullptr;

BOOL CALLBACK visible_dialog(HWND w, LPARAM out) {
    char cls[32];
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) != "#32770" || !IsWindowVisible(w) || w == outer_dialog) return TRUE;
    *reinterpret_cast<HWND*>(out) = w;
    return FALSE;
}

HWND find_dialog() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), visible_dialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// What a timer saw inside the dialog's modal loop, and how it ended it.
struct Inside {
    bool ran = false;
    bool activations = true;
    std::vector<bool> enabled;
    uint16_t nested = 0;
};
Inside inside;
std::vector<HWND> owned;
UINT end_message = WM_COMMAND;
WPARAM end_code = 2;
HWND system_hwnd = nullptr;
bool nest = false;

void CALLBACK end_inner(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = find_dialog();
    if (!dialog) return;
    KillTimer(nullptr, id);
    inside.activations = inside.activations && !activation_enabled;
    PostMessageA(dialog, WM_COMMAND, 1, 0);
}

void CALLBACK look_and_end(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = find_dialog();
    if (!dialog) return;
    KillTimer(nullptr, id);
    inside.ran = true;
    inside.activations = !activation_enabled;
    for (HWND w : owned) inside.enabled.push_back(IsWindowEnabled(w) != FALSE);
    // Windows deactivates and activates the MDI children all the same.
    SendMessageA(system_hwnd, WM_NCACTIVATE, FALSE, 0);
    PostMessageA(system_hwnd, WM_ACTIVATE_TREE, 0, 0);
    if (nest) {
        outer_dialog = dialog;
        SetTimer(nullptr, 0, 20, end_inner);
        inside.nested = modal_dialog(5300, 0);
        outer_dialog = nullptr;
        inside.activations = inside.activations && !activation_enabled;
    }
    PostMessageA(dialog, end_message, end_code, 0);
}

class ModalDialog : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        open_tree();
        eval_text("(record-activation (window-named 's test-kept-windows))");
        sys->active = 1;
        system_hwnd = sys->hwnd;
        for (int i = 0; i < 2; ++i) {
            owned.push_back(CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 700 + 20 * i, 0, 10, 10, frame,
                                            nullptr, GetModuleHandleA(nullptr), nullptr));
        }
        inside = Inside{};
        nest = false;
    }
    void TearDown() override {
        for (HWND w : owned) DestroyWindow(w);
        owned.clear();
        RecorderTest::TearDown();
    }
    uint16_t run(int id, UINT message, WPARAM code) {
        end_message = message;
        end_code = code;
        SetTimer(nullptr, 0, 20, look_and_end);
        return modal_dialog(id, 0);
    }
    void expect_owned_enabled() {
        for (HWND w : owned) EXPECT_TRUE(IsWindowEnabled(w));
    }
    // The real dialogs, not the tests' recorder of alerts.
    seam::SeamGuard<int (*)(int, const char* const[4])> real_dialogs_{seam::modal_alert, nullptr};
};

}  // namespace

TEST_F(ModalDialog, TheTreesStayAsTheyAreWhileTheDialogRuns) {
    EXPECT_EQ(run(6100, WM_COMMAND, 2), 2);
    ASSERT_TRUE(inside.ran);
    EXPECT_TRUE(inside.activations);
    EXPECT_EQ(inside.enabled, (std::vector<bool>{false, false}));
    expect_owned_enabled();
    EXPECT_TRUE(activation_enabled);
    pump();
    EXPECT_EQ(events(), "()");
    EXPECT_EQ(sys->active, 1);
}

TEST_F(ModalDialog, NestedDialogsPutTheActivationBackAsTheyFoundIt) {
    nest = true;
    EXPECT_EQ(run(6100, WM_COMMAND, 1), 1);
    EXPECT_EQ(inside.nested, 1);
    EXPECT_TRUE(inside.activations);
    EXPECT_TRUE(activation_enabled);
    expect_owned_enabled();
}

TEST_F(ModalDialog, TheCloseBoxAnswers0) {
    EXPECT_EQ(run(6100, WM_SYSCOMMAND, SC_CLOSE), 0);
    ASSERT_TRUE(inside.ran);
    expect_owned_enabled();
}

TEST_F(ModalDialog, AMissingDialogAnswersFFFFWithTheWindowsEnabledAgain) {
    EXPECT_EQ(modal_dialog(4242, 0), 0xFFFF);
    expect_owned_enabled();
    EXPECT_TRUE(activation_enabled);
}
