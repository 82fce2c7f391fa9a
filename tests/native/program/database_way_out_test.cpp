// Record databases and the way out: compaction's alert for records whose
// data overlap, a call into the databases while it waits, and its Quit.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/eval.h"
#include "core/seams.h"
#include "tests/support/database_test.h"
#include "tests/support/handle_bytes.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

using DatabaseWayOut = DatabaseTest;

// Two records whose data overlap: X from 0 and Y from 5, 10 bytes each, and
// 10 dead bytes behind them.
Bytes overlapping_file() {
    DatabaseLayout layout;
    Bytes file = build_database_file(
        {rec("DATA", 1, "0123456789"), rec("DATA", 2, "abcdefghij"), rec("DATA", 3, "dead space")}, {}, &layout);
    put_be32(file, layout.references[1] + 10, 5);
    return file;
}

// While compaction waits on its alert, what a call into the database meets
// (the reports of errors meanwhile are alerts too, answered OK).
std::function<void()> during_alert;
int alert_answer = 1;
std::vector<std::string> compaction_alerts;
int run_during_alert(int id, const char* const params[4]) {
    if (std::string(params[0]) != "Bad Record Compaction") return 1;
    compaction_alerts.push_back(std::to_string(id) + " " + params[0]);
    if (during_alert) during_alert();
    return alert_answer;
}

}  // namespace

// Compaction lays the records out again in the order of their data; two
// that overlap are shown in the alert, each keeping its own bytes.
TEST_F(DatabaseWayOut, CompactionOfOverlappingRecords) {
    const Bytes file = overlapping_file();
    std::string path = dir.file("overlap.db");
    write_whole_file(path, file);
    DatabaseFile* db = open(path);
    Handle dead = find(db, "DATA", 3);
    database_remove_record(dead);
    DisposeHandle(dead);

    std::vector<std::string> refusals;
    compaction_alerts.clear();
    during_alert = [&] {
        // Every database primitive answers error 38 with the path.
        Value count = symbol_global_value(find_symbol("count-record-types"));
        Value database = make_pointer_value(db, PK_DATABASE);
        expect_error(ERR_FILE_BUSY, [&] { apply_value(count, database); });
        refusals.push_back(string_chars(last_error.culprit));
    };
    {
        seam::SeamGuard<int (*)(int, const char* const[4])> alert(seam::modal_alert, run_during_alert);
        database_compact(db);
    }
    during_alert = nullptr;
    EXPECT_EQ(compaction_alerts, std::vector<std::string>{"5500 Bad Record Compaction"});
    EXPECT_EQ(refusals, std::vector<std::string>{path});
    EXPECT_EQ(bytes_in(find(db, "DATA", 2)), bytes_of("56789abcde"));
    database_close(db, false);
    DatabaseContents c;
    ASSERT_EQ(read_database_file(read_whole_file(path), c), "");
    EXPECT_EQ(c.data_length, 20u);
    ASSERT_EQ(c.records.size(), 2u);
    EXPECT_EQ(c.records[0].data, bytes_of("0123456789"));
    EXPECT_EQ(c.records[1].data_offset, 10);
    EXPECT_EQ(c.records[1].data, bytes_of("56789abcde"));
}

// The alert's Quit closes the database being compacted with its changes
// lost and its file as it was; the other databases are written back.
TEST_F(DatabaseWayOut, QuitFromTheCompactionAlert) {
    const Bytes file = overlapping_file();
    std::string path = dir.file("overlap.db");
    write_whole_file(path, file);
    std::string other_path = make("other.db", sample());
    DatabaseFile* other = open(other_path);
    Handle h = find(other, "TEXT", 128);
    set_bytes(h, bytes_of("written at quit"));
    database_mark_changed(h);
    DatabaseFile* db = open(path);
    database_add_record(handle_of(bytes_of("lost")), code("DATA"), 4, nullptr, db);
    alert_answer = 2;
    {
        seam::SeamGuard<int (*)(int, const char* const[4])> alert(seam::modal_alert, run_during_alert);
        EXPECT_THROW(database_compact(db), ProcessExit);
    }
    alert_answer = 1;
    EXPECT_EQ(database_chain, nullptr);
    EXPECT_EQ(read_whole_file(path), file);
    DatabaseContents c;
    ASSERT_EQ(read_database_file(read_whole_file(other_path), c), "");
    EXPECT_EQ(c.records[0].data, bytes_of("written at quit"));
}

