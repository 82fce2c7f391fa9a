// Program groups, shortcuts and launching, real under Wine and kept inside
// the test prefix: the Start menu is the prefix's own, and the launched
// program is launch_helper.exe, built beside this test.
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "core/host.h"
#include "core/seams.h"
#include "system/pathnames.h"
#include "tests/support/library_test.h"
#include "tests/support/scratch_dir.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

std::string programs() {
    char path[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROGRAMS, FALSE);
    return path;
}

std::string helper_path() {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string path = self;
    return path.substr(0, path.find_last_of('\\') + 1) + "launch_helper.exe";
}

// The program's way out, asked for by a launch with the quit flag.
struct Quit {};
[[noreturn]] void quit_asked() { throw Quit{}; }

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void remove_tree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name != "." && name != "..") DeleteFileA((dir + "\\" + name).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
}

// A file association of the test's own, removed again afterwards.
class Association {
public:
    Association(const char* extension, const std::string& command) : extension_(extension) {
        RegSetValueA(HKEY_CLASSES_ROOT, extension, REG_SZ, PROG_ID, 0);
        RegSetValueA(HKEY_CLASSES_ROOT, (std::string(PROG_ID) + "\\shell\\open\\command").c_str(), REG_SZ,
                     command.c_str(), 0);
    }
    ~Association() {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, extension_);
        RegDeleteTreeA(HKEY_CLASSES_ROOT, PROG_ID);
    }

private:
    static constexpr const char* PROG_ID = "TolvarTestDocument";
    const char* extension_;
};

bool wait_for(const std::string& path) {
    for (int i = 0; i < 200 && !exists(path); ++i) Sleep(50);
    return exists(path);
}

class ShellLinks : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        group = programs() + "\\Tolvar Tests";
        remove_tree(group);
    }
    void TearDown() override {
        remove_tree(group);
        LibraryTest::TearDown();
    }
    Value path_value(const std::string& path) { return str(path.c_str()); }
    std::string os_path(Value pathname) {
        if (pathname == nil) return "nil";
        return pathname_to_os_path(pathname);
    }

    std::string group;
};

}  // namespace

TEST_F(ShellLinks, ShortcutsAreMadeReplacedAndResolved) {
    ASSERT_FALSE(programs().empty());
    call("add-program-group", str("Tolvar Tests"));
    EXPECT_TRUE(exists(group));
    call("add-program-group", str("Tolvar Tests"));  // already there
    ScratchDir dir;
    std::string first = dir.file("first.txt"), second = dir.file("second.txt");
    write_whole_file(first, Bytes{'1'});
    write_whole_file(second, Bytes{'2'});
    EXPECT_EQ(show(call("add-program-item", path_value(first), str("Tolvar Tests"), str("Notes"))), "t");
    EXPECT_TRUE(exists(group + "\\Notes.LNK"));
    Value shortcut = path_value(group + "\\Notes");
    EXPECT_EQ(os_path(call("resolve-alias-file", shortcut)), first);
    // The same group and item again replace the shortcut.
    EXPECT_EQ(show(call("add-program-item", path_value(second), str("Tolvar Tests"), str("Notes"))), "t");
    EXPECT_EQ(os_path(call("resolve-alias-file", shortcut)), second);
    Value resolved = call("resolve-alias-file", shortcut);
    EXPECT_EQ(show(resolved), show(os_path_to_pathname(second.c_str())));
    // A directory answers itself; a name without a shortcut nil.
    Value directory = path_value(dir.path());
    EXPECT_EQ(call("resolve-alias-file", directory), directory);
    EXPECT_EQ(call("resolve-alias-file", path_value(group + "\\Nothing")), nil);
    // A group that does not exist cannot take a shortcut.
    EXPECT_EQ(show(call("add-program-item", path_value(first), str("No Such Group"), str("Notes"))), "nil");
    EXPECT_EQ(call("resolve-alias", shortcut), nil);
}

TEST_F(ShellLinks, ALaunchedProgramRunsUntilItEnds) {
    ScratchDir elsewhere;
    SetCurrentDirectoryA(elsewhere.path().c_str());
    // A bare name is found beside this program, not in the current folder.
    Value processes = call("launch-application", str("launch_helper.exe"), nil, nil);
    ASSERT_TRUE(is_pair(processes)) << show(processes);
    ASSERT_EQ(list_length(processes), 4);
    EXPECT_EQ(show(call("application-running?", processes)), "t");
    DWORD thread_id = value_to_ulong(list_nth(processes, 3));
    HANDLE process = reinterpret_cast<HANDLE>(value_to_ulong(car(processes)));
    PostThreadMessageA(thread_id, WM_QUIT, 0, 0);
    ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(show(call("application-running?", processes)), "nil");
    CloseHandle(process);
    // Now the handle is closed: no exit code can be read.
    EXPECT_EQ(show(call("application-running?", processes)), "nil");
    EXPECT_EQ(show(call("launch-application", str("no_such_program.exe"), nil, nil)), "nil");
    EXPECT_EQ(show(call("launch-application", nil, nil, nil)), "nil");
}

TEST_F(ShellLinks, DocumentsOpenThroughTheirAssociation) {
    Association association(".tvdoc", "\"" + helper_path() + "\" \"%1\"");
    ScratchDir dir;
    std::string document = dir.file("letter.tvdoc");
    write_whole_file(document, Bytes{'d'});
    Value processes = call("launch-application", nil, path_value(document), nil);
    EXPECT_EQ(show(processes), "(0 0 0 0)");
    EXPECT_TRUE(wait_for(document + ".opened"));
    EXPECT_EQ(show(call("application-running?", processes)), "nil");
    std::string orphan = dir.file("orphan.tvnone");
    write_whole_file(orphan, Bytes{'o'});
    EXPECT_EQ(show(call("launch-application", nil, path_value(orphan), nil)), "nil");
    // With the quit flag the document opens, then the program quits.
    std::string last = dir.file("last.tvdoc");
    write_whole_file(last, Bytes{'l'});
    seam::SeamGuard<void (*)()> quit{seam::quit, quit_asked};
    EXPECT_THROW(call("launch-application", nil, path_value(last), t_object), Quit);
    EXPECT_TRUE(wait_for(last + ".opened"));
}
