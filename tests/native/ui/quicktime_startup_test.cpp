// QuickTime at start-up: absent without the image's flag; with it, the
// engine in QuickTime for Windows' place when that is missing, or, with the
// engine off, the QuickTime alert and the way out. QuickTime for Windows is
// loaded by full path only: a library planted beside the program or in the
// current folder is never loaded; the folder its installation records is.
#include <windows.h>

#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"
#include "ui/movie/quicktime.h"
#include "ui/movie/quicktime_library.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class QuickTimeStartup : public BootedTest {
protected:
    void TearDown() override {
        shutdown_quicktime();
        movie_engine_allowed = true;
        BootedTest::TearDown();
    }
    static std::string program_path() {
        char path[MAX_PATH];
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        return path;
    }
};

TEST_F(QuickTimeStartup, WithoutTheFlagQuickTimeIsAbsent) {
    AlertRecorder alerts;
    start_quicktime_if_wanted(0, 0x02, program_path());
    EXPECT_FALSE(quicktime_present);
    EXPECT_EQ(quicktime.initialize, nullptr);
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST_F(QuickTimeStartup, TheEngineTakesTheMissingQuickTimesPlace) {
    AlertRecorder alerts;
    start_quicktime_if_wanted(PREF_QUICKTIME, 0, program_path());
    EXPECT_TRUE(quicktime_present);
    ASSERT_NE(quicktime.new_movie, nullptr);
    int32_t version = 0;
    EXPECT_EQ(quicktime.gestalt(qt::four_chars("qtim"), &version), 0);
    EXPECT_GE(version, 0x04000000);
    EXPECT_TRUE(alerts.alerts().empty());
    shutdown_quicktime();
    EXPECT_FALSE(quicktime_present);
    EXPECT_EQ(quicktime.new_movie, nullptr);
}

TEST_F(QuickTimeStartup, WithTheEngineOffTheAlertNamesTheVersionAndTheProgramQuits) {
    movie_engine_allowed = false;
    for (uint8_t second : {uint8_t(0), SECOND_QUICKTIME_4}) {
        AlertRecorder alerts;
        ExitGuard exit;
        EXPECT_THROW(start_quicktime_if_wanted(PREF_QUICKTIME, second, program_path()), ProcessExit);
        EXPECT_FALSE(quicktime_present);
        ASSERT_EQ(alerts.alerts().size(), 1u);
        EXPECT_EQ(alerts.alerts()[0].id, 5900);
        EXPECT_EQ(alerts.alerts()[0].params[0], second ? "4.0" : "3.0.2");
    }
}

TEST_F(QuickTimeStartup, TheEnvironmentTurnsTheEngineOff) {
    SetEnvironmentVariableA("TOLVAR_MOVIE_ENGINE", "off");
    _putenv("TOLVAR_MOVIE_ENGINE=off");
    read_movie_settings_from_environment();
    EXPECT_FALSE(movie_engine_allowed);
    _putenv("TOLVAR_MOVIE_ENGINE=");
    SetEnvironmentVariableA("TOLVAR_MOVIE_ENGINE", nullptr);
    read_movie_settings_from_environment();
    EXPECT_TRUE(movie_engine_allowed);
}

// The installation's record of its folder, set for the test and taken away
// after.
class RecordedFolder {
public:
    explicit RecordedFolder(const std::string& folder) {
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Apple Computer, Inc.\\QuickTime", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key_, nullptr);
        RegSetValueExA(key_, "QTSysDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>(folder.size() + 1));
    }
    ~RecordedFolder() {
        RegDeleteValueA(key_, "QTSysDir");
        RegCloseKey(key_);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Apple Computer, Inc.\\QuickTime");
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Apple Computer, Inc.");
    }

private:
    HKEY key_ = nullptr;
};

TEST(QuickTimeLibrary, OnlyTheSystemFolderAndTheRecordedFolderAreLoadedFrom) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string folder(program, std::string(program).find_last_of('\\'));
    std::string planted = folder + "\\planted_library.dll";
    ScratchDir scratch;
    std::string beside = folder + "\\QuickTime.qts", current = scratch.file("QuickTime.qts");
    ASSERT_TRUE(CopyFileA(planted.c_str(), beside.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(planted.c_str(), current.c_str(), FALSE));
    char saved[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, saved);
    SetCurrentDirectoryA(scratch.path().c_str());
    qt::Calls calls{};
    EXPECT_EQ(load_quicktime_library(calls), nullptr);
    SetCurrentDirectoryA(saved);
    EXPECT_EQ(GetEnvironmentVariableA("TOLVAR_PLANTED_LIBRARY_RAN", nullptr, 0), 0u);
    EXPECT_EQ(calls.initialize, nullptr);
    DeleteFileA(beside.c_str());

    // A folder the installation records is loaded from, by its full path:
    // the planted library runs, and lacking the entry points is let go.
    char recorded[MAX_PATH];
    {
        RecordedFolder record(scratch.path());
        ASSERT_TRUE(recorded_quicktime_folder(recorded));
        EXPECT_EQ(std::string(recorded), scratch.path());
        EXPECT_EQ(load_quicktime_library(calls), nullptr);
        EXPECT_NE(GetEnvironmentVariableA("TOLVAR_PLANTED_LIBRARY_RAN", nullptr, 0), 0u);
        EXPECT_EQ(calls.initialize, nullptr);
    }
    {
        RecordedFolder relative("QuickTime");
        EXPECT_FALSE(recorded_quicktime_folder(recorded));
    }
    EXPECT_FALSE(recorded_quicktime_folder(recorded));
    DeleteFileA(current.c_str());
}

TEST(QuickTimeLibrary, ThePathOfTheLibraryInAFolder) {
    char path[MAX_PATH];
    ASSERT_TRUE(quicktime_library_path("C:\\Windows\\system32", path));
    EXPECT_STREQ(path, "C:\\Windows\\system32\\QuickTime.qts");
    ASSERT_TRUE(quicktime_library_path("C:\\QT\\", path));
    EXPECT_STREQ(path, "C:\\QT\\QuickTime.qts");
    std::string long_folder(MAX_PATH - 10, 'a');
    EXPECT_FALSE(quicktime_library_path(long_folder.c_str(), path));
}

}  // namespace
