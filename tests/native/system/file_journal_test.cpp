// Write-backs killed at every one of their writes. A child process (this
// program again, running KilledWriteBackChild.Run alone) opens a file the
// parent made, changes it as a scenario says and writes it back with the
// file seams set to end the process at once (TerminateProcess, no clean-up)
// at its k-th write, set-end or flush to any file; the parent then opens the
// file and finds its old content or its new one, whole, and nothing left
// beside it. Then: a damaged journal is thrown away, and a journal beside a
// file that cannot be written stops the file's open.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/handles.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "system/database_chain.h"
#include "system/database_records.h"
#include "system/databases.h"
#include "system/file_rewrite.h"
#include "system/mac_errors.h"
#include "system/resource_manager.h"
#include "tests/support/database_test.h"
#include "tests/support/forms.h"
#include "tests/support/handle_bytes.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

constexpr DWORD KILLED = 71;     // the child ended by the seam
constexpr DWORD COMPLETED = 72;  // its write-back ran to the end

// ---------------------------------------------------------------------------
// In the child.

int kill_at = 0;
int steps = 0;

void step() {
    if (++steps == kill_at) TerminateProcess(GetCurrentProcess(), KILLED);
}
uint32_t killing_write(void* file, const void* bytes, uint32_t count) {
    step();
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(file), bytes, count, &written, nullptr)) return 0;
    return written;
}
bool killing_set_end(void* file) {
    step();
    return SetEndOfFile(static_cast<HANDLE>(file)) != 0;
}
bool killing_flush(void* file) {
    step();
    return FlushFileBuffers(static_cast<HANDLE>(file)) != 0;
}

// From here on the k-th step to a file ends the process.
void arm_kill() {
    seam::file_write = killing_write;
    seam::file_set_end = killing_set_end;
    seam::file_flush = killing_flush;
}

// ---------------------------------------------------------------------------
// The scenarios: the file as the parent makes it, and what the child does.

Bytes database_with(const TestRecord& number) {
    std::vector<TestRecord> records = sample();
    records.push_back(number);
    return build_database_file(records);
}
Bytes small_number_database() { return database_with(rec("NUMB", 1, std::string("\0\5", 2))); }
Bytes large_number_database() { return database_with(rec("NUMB", 1, std::string("\0\1\x11\x70", 4))); }  // 70000

DatabaseFile* open_to_change(const std::string& path) { return open_database(Text(path), 2); }

void change(DatabaseFile* db, const char* type, int32_t id, const Bytes& bytes) {
    Handle h = find(db, type, id);
    set_bytes(h, bytes);
    database_mark_changed(h);
}

// A record grows, one shrinks, one is added with a name, one removed, one
// renamed.
void make_changes(DatabaseFile* db) {
    change(db, "TEXT", 128, Bytes(300, 'g'));
    change(db, "PICT", 501, bytes_of("pi"));
    database_add_record(handle_of(bytes_of("added")), code("NEW "), 1, counted("newcomer").data(), db);
    Handle removed = find(db, "TEXT", 129);
    database_remove_record(removed);
    DisposeHandle(removed);
    database_set_record_info(find(db, "TEXT", 130), 131, counted("renamed third").data());
}

void put_number(const std::string& path, int32_t n) {
    define_global("kill-db", make_pointer_value(open_to_change(path), PK_DATABASE));
    std::string form = "(put-record-number " + std::to_string(n) + " \"NUMB\" 1 kill-db)";
    arm_kill();
    eval_text(form.c_str());
}

struct Scenario {
    const char* name;
    bool resource_file;  // else a database
    Bytes (*original)();
    void (*run)(const std::string& path);
};

const Scenario scenarios[] = {
    {"an update that grows the file", false, small_number_database,
     [](const std::string& path) {
         DatabaseFile* db = open_to_change(path);
         make_changes(db);
         arm_kill();
         database_update(db);
     }},
    {"an update that changes two records in place", false, small_number_database,
     [](const std::string& path) {
         DatabaseFile* db = open_to_change(path);
         change(db, "TEXT", 128, bytes_of("FIRST TEXT"));
         change(db, "TEXT", 130, bytes_of("THIRD TEXT"));
         arm_kill();
         database_update(db);
     }},
    {"an update that removes a record (the file shrinks)", false, small_number_database,
     [](const std::string& path) {
         DatabaseFile* db = open_to_change(path);
         Handle h = find(db, "PICT", 501);  // its type goes too (the live bytes stay above 70%)
         database_remove_record(h);
         DisposeHandle(h);
         arm_kill();
         database_update(db);
     }},
    {"a put-record-number of a larger value", false, small_number_database,
     [](const std::string& path) { put_number(path, 70000); }},
    {"a put-record-number of a smaller value", false, large_number_database,
     [](const std::string& path) { put_number(path, 5); }},
    {"a write-record of a grown record", false, small_number_database,
     [](const std::string& path) {
         DatabaseFile* db = open_to_change(path);
         change(db, "PICT", 501, Bytes(40, 'p'));
         arm_kill();
         database_write_one(find(db, "PICT", 501));
     }},
    {"a close", false, small_number_database,
     [](const std::string& path) {
         DatabaseFile* db = open_to_change(path);
         make_changes(db);
         arm_kill();
         database_close(db, false);
     }},
    {"a compaction", false, small_number_database,
     [](const std::string& path) {
         DatabaseFile* db = open_to_change(path);
         make_changes(db);
         arm_kill();
         database_compact(db);
     }},
    {"a resource file's update", true, [] { return build_resource_file(sample_resources()); },
     [](const std::string& path) {
         int16_t ref = OpenResFile(c_string_to_pascal(path.c_str()));
         Handle grow = GetResource(make_res_type("STR "), 128);
         set_bytes(grow, Bytes(300, 'g'));
         ChangedResource(grow);
         Handle shrink = GetResource(make_res_type("PICT"), 501);
         set_bytes(shrink, Bytes(3, 's'));
         ChangedResource(shrink);
         AddResource(handle_of(bytes_of("added")), make_res_type("NEW "), 1, counted("newcomer").data());
         RmveResource(GetResource(make_res_type("STR "), 129));
         arm_kill();
         UpdateResFile(ref);
         if (ResError() != noErr) raise_error(ERR_DISK_FULL, nil);
     }},
};

const Scenario* scenario_named(const std::string& name) {
    for (const Scenario& s : scenarios) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// In the parent.

std::string self_path() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

const char* const child_variables[] = {"TOLVAR_KILL_SCENARIO", "TOLVAR_KILL_FILE", "TOLVAR_KILL_AT"};

// Starts the child that runs the scenario on the file at path and is killed
// at step k; what it prints goes to log.
HANDLE start_child(const Scenario& s, const std::string& path, int k, const std::string& log) {
    std::string at = std::to_string(k);
    const char* values[] = {s.name, path.c_str(), at.c_str()};
    for (int i = 0; i < 3; ++i) SetEnvironmentVariableA(child_variables[i], values[i]);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE out = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = out;
    PROCESS_INFORMATION process{};
    std::string command = "\"" + self_path() + "\" --gtest_filter=KilledWriteBackChild.Run --gtest_color=no";
    BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(out);
    for (const char* name : child_variables) SetEnvironmentVariableA(name, nullptr);
    if (!started) return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

// What one killed run left, and what opening the file then found.
struct KilledRun {
    int k = 0;
    std::string path, log;
    DWORD code = 0;
    Bytes before;         // the file as the child left it
    Bytes journal;        // its journal, empty when there was none
    bool had_journal = false;
    bool opened = false;
    std::string content;  // after the open
    Bytes after;          // the file after the open
    std::vector<std::string> left;  // other files beside it after the open
};

std::string content_of(const Scenario& s, const Bytes& file) {
    return s.resource_file ? std::string(file.begin(), file.end()) : database_content(file);
}

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

// Opens the file as the program would (a database for reading only in
// every other run; database? first in every third), then closes it.
void open_after(const Scenario& s, KilledRun& r) {
    if (s.resource_file) {
        int16_t ref = OpenResFile(c_string_to_pascal(r.path.c_str()));
        r.opened = ref > 0;
        if (r.opened) CloseResFile(ref);
    } else {
        if (r.k % 3 == 0) {
            EXPECT_TRUE(is_database_file(r.path.c_str())) << "step " << r.k;
        }
        DatabaseFile* db = nullptr;
        r.opened = completes([&] { db = open_database(Text(r.path), r.k % 2 ? 0 : 2); });
        if (r.opened) database_close(db, true);
    }
    r.after = read_whole_file(r.path);
    r.content = content_of(s, r.after);
}

// The child's fixture makes no scratch folder (a killed child would leave
// it behind).
class KilledWriteBackChild : public BootedTest {};

class KilledWriteBack : public DatabaseTest {
protected:
    // Kills the scenario at steps first to first + count - 1, each in a
    // folder of its own, side by side; answers what each run left and
    // found.
    std::vector<KilledRun> kill_runs(const Scenario& s, const Bytes& original, int first, int count) {
        std::vector<KilledRun> runs(count);
        std::vector<HANDLE> children;
        for (int i = 0; i < count; ++i) {
            KilledRun& r = runs[i];
            r.k = first + i;
            std::string folder = dir.file(std::to_string(++folders_));
            CreateDirectoryA(folder.c_str(), nullptr);
            r.path = folder + "\\data.file";
            r.log = folder + ".log";
            write_whole_file(r.path, original);
            HANDLE child = start_child(s, r.path, r.k, r.log);
            EXPECT_NE(child, nullptr) << "step " << r.k;
            children.push_back(child);
        }
        for (int i = 0; i < count; ++i) {
            KilledRun& r = runs[i];
            if (!children[i]) continue;
            WaitForSingleObject(children[i], INFINITE);
            GetExitCodeProcess(children[i], &r.code);
            CloseHandle(children[i]);
            r.before = read_whole_file(r.path);
            std::string journal = r.path + "-journal";
            r.had_journal = GetFileAttributesA(journal.c_str()) != INVALID_FILE_ATTRIBUTES;
            if (r.had_journal) r.journal = read_whole_file(journal);
            open_after(s, r);
            for (const std::string& name : files_in(r.path.substr(0, r.path.rfind('\\')))) {
                if (name != "data.file") r.left.push_back(name);
            }
        }
        return runs;
    }

    // Every step in turn, until a run is not killed.
    std::vector<KilledRun> kill_at_every_step(const Scenario& s, const Bytes& original) {
        std::vector<KilledRun> all;
        const int batch = 8;
        for (int first = 1; first < 400; first += batch) {
            std::vector<KilledRun> runs = kill_runs(s, original, first, batch);
            bool completed = false;
            for (KilledRun& r : runs) {
                completed = completed || r.code == COMPLETED;
                all.push_back(std::move(r));
            }
            if (completed) break;
        }
        return all;
    }

private:
    int folders_ = 0;
};

}  // namespace

// The child's side: runs only when the parent started it.
TEST_F(KilledWriteBackChild, Run) {
    const char* name = std::getenv("TOLVAR_KILL_SCENARIO");
    if (!name) GTEST_SKIP() << "run by the other tests, in a process of its own";
    const Scenario* s = scenario_named(name);
    ASSERT_NE(s, nullptr) << name;
    kill_at = std::atoi(std::getenv("TOLVAR_KILL_AT"));
    std::string path = std::getenv("TOLVAR_KILL_FILE");
    bool done = completes([&] { s->run(path); });
    EXPECT_TRUE(done) << "error " << last_error.code;
    if (done) TerminateProcess(GetCurrentProcess(), COMPLETED);
}

// At every step of every scenario: the old content or the new, whole, and
// nothing beside the file. Killed inside the journal's own writes, the
// file is untouched and the journal thrown away.
TEST_F(KilledWriteBack, EveryStepLeavesTheOldContentOrTheNew) {
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        const Bytes original = s.original();
        const std::string old_content = content_of(s, original);
        std::vector<KilledRun> runs = kill_at_every_step(s, original);
        std::string new_content;
        for (const KilledRun& r : runs) {
            if (r.code == COMPLETED && new_content.empty()) new_content = r.content;
        }
        ASSERT_FALSE(new_content.empty()) << "no run completed";
        ASSERT_NE(new_content, old_content);
        int killed = 0, journal_kills = 0, touched_kills = 0;
        for (const KilledRun& r : runs) {
            SCOPED_TRACE("step " + std::to_string(r.k));
            Bytes log = read_whole_file(r.log);
            ASSERT_TRUE(r.code == KILLED || r.code == COMPLETED)
                << "exit code " << r.code << ":\n" << std::string(log.begin(), log.end());
            if (r.code != KILLED) continue;
            ++killed;
            EXPECT_TRUE(r.opened);
            EXPECT_TRUE(r.content == old_content || r.content == new_content) << r.content;
            EXPECT_TRUE(r.left.empty()) << r.left[0];
            if (r.before == original) {
                EXPECT_EQ(r.after, original) << "an untouched file stays as it was";
                if (r.had_journal) ++journal_kills;
            } else {
                ++touched_kills;
            }
        }
        EXPECT_GE(killed, 3);
        if (std::string(s.name) == "a compaction") continue;  // it writes a new file, never this one
        EXPECT_GE(journal_kills, 3) << "kills inside the journal's writes";
        EXPECT_GE(touched_kills, 2) << "kills after the file was touched";
    }
}

// A journal whose checksum does not match is thrown away and the file
// opened as it is; a whole journal beside a file that cannot be written
// stops the open, for reading too, leaving both as they are, until the file
// can be written.
TEST_F(KilledWriteBack, ADamagedJournalOrAFileThatCannotBeWritten) {
    const Scenario& grows = scenarios[0];
    const Bytes original = grows.original();
    KilledRun half;  // the file touched, its journal whole
    for (int k = 1; k < 100 && half.journal.empty(); ++k) {
        KilledRun r = kill_runs(grows, original, k, 1)[0];
        ASSERT_EQ(r.code, KILLED);
        if (r.before != original && r.had_journal) half = r;
    }
    ASSERT_FALSE(half.journal.empty());
    std::string path = dir.file("half.db"), journal = path + "-journal";

    Bytes damaged = half.journal;
    damaged[damaged.size() / 2] ^= 0x01;
    write_whole_file(path, half.before);
    write_whole_file(journal, damaged);
    completes([&] { database_close(open(path, 0), true); });
    EXPECT_EQ(read_whole_file(path), half.before) << "nothing put back from it";
    EXPECT_FALSE(os_file_exists(journal.c_str()));

    // Held open by another that lets nobody else write it (the read-only
    // attribute does not stop Wine running as root).
    write_whole_file(path, half.before);
    write_whole_file(journal, half.journal);
    HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    for (uint8_t mode : {0, 1}) {
        EXPECT_FALSE(completes([&] { open(path, mode); })) << "mode " << int(mode);
        EXPECT_EQ(database_chain, nullptr);
    }
    EXPECT_FALSE(is_database_file(path.c_str()));
    EXPECT_EQ(OpenResFile(c_string_to_pascal(path.c_str())), -1);
    EXPECT_EQ(ResError(), bdNamErr);
    EXPECT_EQ(read_whole_file(path), half.before);
    EXPECT_EQ(read_whole_file(journal), half.journal);
    CloseHandle(holder);

    DatabaseFile* db = open(path, 0);
    EXPECT_EQ(database_content(read_whole_file(path)), database_content(original));
    EXPECT_FALSE(os_file_exists(journal.c_str()));
    database_close(db, true);
}

// A flush that fails fails the write-back: the journal's, before the file
// is touched; the file's, which the journal then undoes. Either way the file
// keeps its old bytes, nothing stays beside it, and a later write-back
// succeeds.
TEST_F(KilledWriteBack, AFailedFlushFailsTheWriteBack) {
    static int flushes, fail_flush;
    seam::SeamGuard<bool (*)(void*)> guard(seam::file_flush, [](void* file) {
        if (++flushes == fail_flush) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        return FlushFileBuffers(static_cast<HANDLE>(file)) != 0;
    });
    const Bytes original = small_number_database();
    for (fail_flush = 1; fail_flush <= 2; ++fail_flush) {
        SCOPED_TRACE(fail_flush == 1 ? "the journal's flush" : "the file's flush");
        std::string path = dir.file("flush" + std::to_string(fail_flush) + ".db");
        write_whole_file(path, original);
        DatabaseFile* db = open(path);
        make_changes(db);
        flushes = 0;
        expect_error(ERR_DISK_FULL, nil, [&] { database_update(db); });
        EXPECT_GE(flushes, fail_flush);
        EXPECT_EQ(read_whole_file(path), original);
        EXPECT_EQ(files_in(dir.path()).size(), size_t(fail_flush));
        database_close(db, false);
        EXPECT_NE(database_content(read_whole_file(path)), database_content(original));
    }
}

// Writes that cover the same bytes: the later one's stand, whichever way
// they overlap; the size cuts what lies past it.
TEST(FileRewrite, WhereWritesOverlapTheLaterStands) {
    struct Case {
        std::vector<std::pair<uint32_t, std::string>> writes;
        uint32_t size;
        std::string expected;
    };
    const Case cases[] = {
        {{{2, "aaaa"}, {4, "bbbb"}, {0, "c"}, {5, "d"}}, 9, "c1aabdbb8"},
        {{{0, "AAAAAAAA"}, {2, "B"}}, 10, "AABAAAAA89"},
        {{{3, "xy"}, {1, "zzzzzz"}, {12, "end"}}, 15, std::string("0zzzzzz789\0\0end", 15)},
    };
    ScratchDir dir;
    std::string path = dir.file("rewritten");
    for (const Case& c : cases) {
        write_whole_file(path, bytes_of("0123456789"));
        OsFile* file = os_file_open(path.c_str(), true, false);
        ASSERT_NE(file, nullptr);
        FileRewrite rewrite(file, path);
        for (const auto& [offset, text] : c.writes) rewrite.write(offset, bytes_of(text));
        rewrite.set_size(c.size);
        EXPECT_TRUE(rewrite.commit());
        os_file_close(file);
        Bytes after = read_whole_file(path);
        EXPECT_EQ(std::string(after.begin(), after.end()), c.expected);
        EXPECT_EQ(files_in(dir.path()).size(), 1u) << "no journal left";
    }
}
