// The file dialogs through a stand-in for the three dialog calls, which
// records what each dialog is given and answers a path or a cancel; and
// once the real open-file dialog, answered from a timer.
#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/host.h"
#include "system/file_dialogs.h"
#include "system/pathnames.h"
#include "system/seams.h"
#include "system/standard_file.h"
#include "tests/support/forms.h"
#include "tests/support/library_test.h"
#include "tests/support/scratch_dir.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

struct DialogCall {
    std::string filter;  // up to the zero byte that ends it, zero bytes as '|'
    std::string title;   // "<none>" when no title was given
    DWORD flags = 0;
    std::string start;   // the directory it starts in
    std::string name;    // the file name it starts with
    HWND owner = nullptr;
};

DialogCall seen;
int dialog_calls = 0;
std::string answer;  // the chosen path; "" cancels
void (*during_dialog)(void*) = nullptr;

// Each zero-terminated text of the filter followed by '|'; an empty text
// ends the filter.
std::string filter_text(const char* f) {
    if (!f) return "<none>";
    std::string text;
    for (size_t n; (n = std::strlen(f)) > 0; f += n + 1) text += std::string(f, n) + "|";
    return text;
}

bool file_dialog(void* record) {
    auto* d = static_cast<OPENFILENAMEA*>(record);
    ++dialog_calls;
    seen.filter = filter_text(d->lpstrFilter);
    seen.title = d->lpstrTitle ? d->lpstrTitle : "<none>";
    seen.flags = d->Flags;
    seen.start = d->lpstrInitialDir ? d->lpstrInitialDir : "";
    // Read before the answer is copied over it: the same buffer carries the proposed name in and
    // the chosen path out.
    seen.name = d->lpstrFile;
    seen.owner = d->hwndOwner;
    if (during_dialog) during_dialog(record);
    if (answer.empty()) return false;
    std::strcpy(d->lpstrFile, answer.c_str());
    return true;
}

BROWSEINFOA folder_info;
bool folder(void* record, char* path) {
    ++dialog_calls;
    // A shallow copy: the title and lParam pointers still lead to the caller's own memory.
    folder_info = *static_cast<BROWSEINFOA*>(record);
    // Called before the start directory is read through lParam, so a start text overwritten during
    // the dialog would show up in seen.start.
    if (during_dialog) during_dialog(record);
    seen.start = reinterpret_cast<const char*>(folder_info.lParam);
    seen.title = folder_info.lpszTitle;
    seen.flags = folder_info.ulFlags;
    seen.owner = folder_info.hwndOwner;
    if (answer.empty()) return false;
    std::strcpy(path, answer.c_str());
    return true;
}

bool (*const platform_open_dialog)(void*) = seam::open_file_dialog;

// The alerts asked for, by id.
std::vector<int> alerts;
uint16_t record_alert(int id, int) {
    alerts.push_back(id);
    return 1;
}

std::string last_dir_in_profile() {
    char text[256] = "<none>";
    GetPrivateProfileStringA("KQ", "LastDir", "<none>", text, sizeof text, "TOLVAR.INI");
    return text;
}

class FileDialogs : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        seen = DialogCall{};
        dialog_calls = 0;
        answer.clear();
        during_dialog = nullptr;
        alerts.clear();
        // A null key deletes the whole section. This has to come before the block is set up, which
        // takes its start directory from LastDir.
        WritePrivateProfileStringA("KQ", nullptr, nullptr, "TOLVAR.INI");
        init_standard_file_block(frame.handle());
        // The symbol none marks that choose was not called; a call replaces it with a pathname,
        // which is a list.
        eval_text("(define chosen 'none)");
        eval_text("(define (choose _p) (set! chosen _p))");
    }
    void TearDown() override {
        free_standard_file_block();
        WritePrivateProfileStringA("KQ", nullptr, nullptr, "TOLVAR.INI");
        // One test changes the language, and the alert ids depend on it.
        language = 0;
        LibraryTest::TearDown();
    }

    // (tolvar-choose-file 'choose types creator nil prompt patterns descriptions nil)
    Value choose_file(const char* answer_path, const char* arguments) {
        // Stays set after the call, so a later dialog opened through plain eval_text gets the same
        // answer.
        answer = answer_path;
        return eval_text((std::string("(tolvar-choose-file 'choose ") + arguments + ")").c_str());
    }

    HostWindow frame;
    seam::SeamGuard<uint16_t (*)(int, int)> alert_guard{seam::modal_dialog, record_alert};
    seam::SeamGuard<bool (*)(void*)> open_guard{seam::open_file_dialog, file_dialog};
    seam::SeamGuard<bool (*)(void*)> save_guard{seam::save_file_dialog, file_dialog};
    seam::SeamGuard<bool (*)(void*, char*)> folder_guard{seam::folder_dialog, folder};
};

}  // namespace

TEST_F(FileDialogs, TheFilterHoldsEachDescriptionWithItsPattern) {
    const struct {
        const char* patterns_and_descriptions;
        const char* filter;
    } cases[] = {
        {"\"*.TXT\" \"Text\"", "Text (*.TXT)|*.TXT|"},
        {"'(\"*.TXT\" \"*.PIC\") '(\"Text\" \"Pictures\")", "Text (*.TXT)|*.TXT|Pictures (*.PIC)|*.PIC|"},
        {"\"*.*\" nil", ""},
    };
    for (const auto& c : cases) {
        choose_file("C:\\A.TXT", (std::string("nil nil nil \"Open\" ") + c.patterns_and_descriptions + " nil").c_str());
        EXPECT_EQ(seen.filter, c.filter) << c.patterns_and_descriptions;
    }
    // A filter of any length is built whole.
    std::string long_description(300, 'd');
    // Each pair takes 300 + 6 characters and a zero, then 3 and a zero, 311 in all; two pairs and
    // the closing zero make 623 bytes.
    choose_file("C:\\A.TXT", ("nil nil nil nil '(\"*.A\" \"*.B\") '(\"" + long_description + "\" \"" + long_description +
                              "\") nil").c_str());
    EXPECT_EQ(seen.filter, long_description + " (*.A)|*.A|" + long_description + " (*.B)|*.B|");
}

TEST_F(FileDialogs, TheOpenDialogCallsTheFunctionWithTheChosenPathname) {
    choose_file("C:\\DATA\\A.TXT", "nil nil nil \"Pick one\" \"*.TXT\" \"Text\" nil");
    EXPECT_EQ(seen.title, "Pick one");
    EXPECT_EQ(seen.flags, DWORD(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST));
    EXPECT_EQ(seen.name, "");
    EXPECT_EQ(seen.owner, frame.handle());
    EXPECT_EQ(show(global("chosen")), "(\"C:\" \"DATA\" \"A.TXT\")");
    EXPECT_EQ(last_dir_in_profile(), "C:\\DATA");
    // The next dialog starts there, and so does the next run.
    choose_file("C:\\A.TXT", "nil nil nil nil nil nil nil");
    // The start was noted when the dialog opened, so it is the directory of the first choice,
    // while the profile already holds that of the second.
    EXPECT_EQ(seen.start, "C:\\DATA");
    EXPECT_EQ(seen.title, "<none>");
    EXPECT_EQ(last_dir_in_profile(), "C:");
    // Dropping the block and building it again stands for a new run: the directory can then come
    // back from the profile alone.
    free_standard_file_block();
    init_standard_file_block(frame.handle());
    EXPECT_STREQ(standard_file_directory(), "C:");
}

TEST_F(FileDialogs, SetOpenDirectoryMovesTheNextDialogOnly) {
    choose_file("C:\\DATA\\A.TXT", "nil nil nil nil nil nil nil");
    eval_text("(set-open-directory '(\"C:\" \"ELSEWHERE\"))");
    // The answer is still C:\DATA\A.TXT, so this dialog is accepted too. It starts in the
    // directory just set, but the profile gets the directory of the chosen file.
    eval_text("(catch 'cancel (tolvar-choose-file 'choose nil nil nil nil nil nil nil))");
    EXPECT_EQ(seen.start, "C:\\ELSEWHERE");
    EXPECT_EQ(last_dir_in_profile(), "C:\\DATA");
}

// The type follows from the extension here: .PICT matches PICT and .TXT matches TEXT. One match in
// a list of types is enough, nil accepts anything, and a type that fits does not make up for a
// creator that doesn't.
TEST_F(FileDialogs, AFileOfAnotherTypeOrCreatorShowsTheAlertAndCallsNothing) {
    const struct {
        const char* path;
        const char* types_and_creator;
        bool accepted;
    } cases[] = {
        {"C:\\PHOTO.PICT", "\"TEXT\" nil", false},
        {"C:\\PHOTO.PICT", "'(\"TEXT\" \"PICT\") nil", true},
        {"C:\\NOTES.TXT", "\"TEXT\" nil", true},
        {"C:\\NOTES.TXT", "nil \"????\"", true},
        {"C:\\NOTES.TXT", "\"TEXT\" \"ABCD\"", false},
    };
    for (const auto& c : cases) {
        eval_text("(set! chosen 'none)");
        // Erased for each case, so that a refused file can be seen to leave no LastDir behind.
        WritePrivateProfileStringA("KQ", nullptr, nullptr, "TOLVAR.INI");
        size_t alerts_before = alerts.size();
        choose_file(c.path, (std::string(c.types_and_creator) + " nil nil nil nil nil").c_str());
        EXPECT_EQ(global("chosen") != sym("none"), c.accepted) << c.path << " " << c.types_and_creator;
        EXPECT_EQ(alerts.size(), alerts_before + (c.accepted ? 0 : 1)) << c.types_and_creator;
        EXPECT_EQ(last_dir_in_profile(), c.accepted ? "C:" : "<none>") << c.types_and_creator;
    }
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), 5300);
    // The alert id moves with the language: 5300 before, 5302 with language 2.
    language = 2;
    choose_file("C:\\PHOTO.PICT", "\"TEXT\" nil nil nil nil nil nil");
    EXPECT_EQ(alerts.back(), 5302);
}

TEST_F(FileDialogs, ACancelThrowsToCancel) {
    // If the call returned normally, the catch would give went-on; nil shows that the rest of the
    // body was skipped.
    EXPECT_EQ(show(eval_text("(catch 'cancel (tolvar-choose-file 'choose nil nil nil nil nil nil nil) 'went-on)")),
              "nil");
    EXPECT_EQ(show(eval_text("(catch 'cancel (tolvar-choose-new-file 'choose nil nil nil nil) 'went-on)")), "nil");
    EXPECT_EQ(show(eval_text("(catch 'cancel (tolvar-choose-directory 'choose nil nil) 'went-on)")), "nil");
    EXPECT_EQ(dialog_calls, 3);
    EXPECT_EQ(global("chosen"), sym("none"));
    // With no catch around it the same throw ends in error 17, naming the tag.
    expect_error(17, sym("cancel"), [] { eval_text("(tolvar-choose-file 'choose nil nil nil nil nil nil nil)"); });
}

TEST_F(FileDialogs, TheSaveDialogStartsWithTheDefaultName) {
    answer = "C:\\OUT\\NEW.TXT";
    eval_text("(tolvar-choose-new-file 'choose \"Save as\" \"report.txt\" \"*.TXT\" \"Text\")");
    EXPECT_EQ(seen.name, "report.txt");
    EXPECT_EQ(seen.title, "Save as");
    EXPECT_EQ(seen.flags, DWORD(OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY));
    EXPECT_EQ(seen.filter, "Text (*.TXT)|*.TXT|");
    EXPECT_EQ(show(global("chosen")), "(\"C:\" \"OUT\" \"NEW.TXT\")");
    EXPECT_EQ(last_dir_in_profile(), "C:\\OUT");
    // Names and prompts longer than the buffers are cut at 255 characters.
    std::string long_text(400, 'n');
    Value text = str(long_text.c_str());
    // Passed as values rather than through source text; the 400 characters serve as both prompt
    // and default name, and each arrives as 255.
    apply_value(global("tolvar-choose-new-file"), sym("choose"), text, text, nil, nil);
    EXPECT_EQ(seen.name, std::string(255, 'n'));
    EXPECT_EQ(seen.title, std::string(255, 'n'));
}

namespace {

// Converts another pathname while the folder dialog runs, and sends it the
// initialisation message as Windows would.
HWND message_sink = nullptr;
UINT sink_message = 0;
WPARAM sink_wparam = 0;
std::string sink_text;

LRESULT CALLBACK sink_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == BFFM_SETSELECTIONA) {
        sink_message = m;
        sink_wparam = wp;
        // Copied at once, because the text belongs to the sender and need not outlive the message.
        sink_text = reinterpret_cast<const char*>(lp);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

void convert_meanwhile(void* record) {
    // The conversion comes first, so the callback below has to send the start directory even after
    // another pathname was converted. If the two shared one buffer, the sink would receive
    // C:\OTHER.
    pathname_to_os_path(make_string_from_c("C:\\OTHER"));
    auto* info = static_cast<BROWSEINFOA*>(record);
    // The sink takes the place of the dialog window, so the selection message the callback sends
    // lands in sink_proc.
    info->lpfn(message_sink, BFFM_INITIALIZED, 0, info->lParam);
}

}  // namespace

TEST_F(FileDialogs, TheFolderDialogOpensOnTheStartDirectory) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = sink_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FolderDialogSink";
    RegisterClassA(&wc);
    message_sink = CreateWindowExA(0, "FolderDialogSink", "", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    during_dialog = convert_meanwhile;
    answer = "C:\\WINDOWS";
    eval_text("(tolvar-choose-directory 'choose '(\"C:\" \"START\") nil)");
    DestroyWindow(message_sink);
    EXPECT_EQ(seen.start, "C:\\START");
    EXPECT_EQ(sink_message, UINT(BFFM_SETSELECTIONA));
    EXPECT_EQ(sink_wparam, WPARAM(TRUE));
    EXPECT_EQ(sink_text, "C:\\START");
    EXPECT_EQ(seen.title, "");
    EXPECT_EQ(seen.flags, 0u);
    EXPECT_EQ(seen.owner, frame.handle());
    EXPECT_EQ(show(global("chosen")), "(\"C:\" \"WINDOWS\")");
    // Unlike a chosen file, a chosen folder is not remembered as LastDir.
    EXPECT_EQ(last_dir_in_profile(), "<none>");
}

// The real dialog: a timer fills its name field and presses OK.
namespace {

// Shared through globals because a timer procedure gets no argument of the test's own.
std::string typed_path;
bool pressed = false;

BOOL CALLBACK find_file_dialog(HWND w, LPARAM out) {
    char cls[32];
    GetClassNameA(w, cls, sizeof cls);
    // #32770 is the window class of standard dialogs. TRUE goes on to the next window, FALSE below
    // stops the search at the first visible match.
    if (std::string(cls) != "#32770" || !IsWindowVisible(w)) return TRUE;
    *reinterpret_cast<HWND*>(out) = w;
    return FALSE;
}

void CALLBACK fill_and_press(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), find_file_dialog, reinterpret_cast<LPARAM>(&dialog));
    // The dialog is not up yet: the timer is left running and tries again at its next tick.
    if (!dialog) return;
    KillTimer(nullptr, id);
    // The name field: the combo box of the Explorer-style dialog, or the
    // edit field of the older one.
    HWND name = GetDlgItem(dialog, cmb13);
    if (!name) name = GetDlgItem(dialog, edt1);
    SetWindowTextA(name, typed_path.c_str());
    // Posted rather than sent, so this procedure returns before the dialog acts on OK and closes.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    pressed = true;
}

}  // namespace

TEST_F(FileDialogs, TheRealOpenDialogAnswersTheFileTypedIntoIt) {
    seam::SeamGuard<bool (*)(void*)> real{seam::open_file_dialog, platform_open_dialog};
    ScratchDir dir;
    typed_path = dir.file("picked.txt");
    // The file has to exist, since the dialog is opened with OFN_FILEMUSTEXIST.
    write_whole_file(typed_path, Bytes{'x'});
    pressed = false;
    // Without a window the timer belongs to this thread, and its procedure is called from the
    // message loop the dialog runs while the call below waits.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, fill_and_press);
    eval_text("(tolvar-choose-file 'choose \"TEXT\" nil nil \"Pick\" \"*.txt\" \"Text\" nil)");
    // Covers a dialog that ended before the timer found it; after a normal run the timer is
    // already gone and this does nothing.
    KillTimer(nullptr, timer);
    EXPECT_TRUE(pressed);
    char chosen[MAX_OS_PATH + 1];
    std::strcpy(chosen, pathname_to_os_path(global("chosen")));
    EXPECT_EQ(std::string(chosen), typed_path);
    EXPECT_EQ(last_dir_in_profile(), dir.path());
}
