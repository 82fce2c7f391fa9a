// Record database files: the empty file, what opening refuses, one file
// under several spellings, the layout a writer keeps, what a failed write
// leaves (every write path made to fail at each of its writes), and closing
// them all.
#include <windows.h>

#include <cstring>
#include <functional>

#include "core/errors.h"
#include "core/eval.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/symbols.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "system/database_chain.h"
#include "system/database_records.h"
#include "system/databases.h"
#include "tests/support/database_test.h"
#include "tests/support/database_writer.h"
#include "tests/support/failing_writes.h"
#include "tests/support/handle_bytes.h"
#include "tests/support/output_capture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

using DatabaseFiles = DatabaseTest;

}  // namespace

TEST_F(DatabaseFiles, TheEmptyDatabaseByteForByte) {
    std::string path = dir.file("empty.db");
    Text p(path);
    create_database_file(p, code("CREA"), code("TYPE"));
    Bytes b = read_whole_file(path);
    ASSERT_EQ(b.size(), 294u);
    const Bytes header = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x26};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 16), header);
    EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 24), "CREATYPE");
    for (uint32_t i = 24; i < 128; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[128], 2);
    for (uint32_t i = 129; i < 136; ++i) EXPECT_EQ(b[i], 0) << i;
    for (uint32_t pair = 0; pair < 15; ++pair) {
        EXPECT_EQ(be32_at(b, 136 + 8 * pair), 0xFFFFFFFFu);
        EXPECT_EQ(be32_at(b, 140 + 8 * pair), 0u);
    }
    EXPECT_EQ(Bytes(b.begin() + 256, b.begin() + 272), header);
    for (uint32_t i = 272; i < 282; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(be32_at(b, 282), 34u);
    EXPECT_EQ(be32_at(b, 286), 38u);
    EXPECT_EQ(be32_at(b, 290), 0xFFFFFFFFu);
    DatabaseOptions options;
    options.creator = "CREA";
    options.file_type = "TYPE";
    EXPECT_EQ(b, build_database_file({}, options)) << "the fixture writer agrees";

    EXPECT_TRUE(is_database_file(path.c_str()));
    DatabaseFile* db = open(path);
    EXPECT_EQ(database_count_types(db), 0);
    database_close(db, false);
    EXPECT_EQ(read_whole_file(path), b) << "nothing changed, nothing written";

    expect_error(6, p, [&] { create_database_file(p, 0, 0); });
    // Made over a longer file, the database ends the file.
    write_whole_file(path, Bytes(1000, 'x'));
    write_empty_database(p, code("CREA"), code("TYPE"));
    EXPECT_EQ(read_whole_file(path), b);
    Text missing(dir.file("missing.db"));
    expect_error(6, missing, [&] { write_empty_database(missing, 0, 0); });
}

// Each damaged file is refused with its error and leaves nothing behind: no
// open file, no database, no handle.
TEST_F(DatabaseFiles, DamagedFilesAreRefused) {
    DatabaseLayout l;
    const Bytes good = build_database_file(sample(), {}, &l);
    const uint32_t map = l.map, tl = l.type_list;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        int32_t code;
        std::string culprit;  // as printed
        bool recognised;      // by the test behind database?
    };
    auto header_words = [&](Bytes& b, uint32_t at, uint32_t v) {
        put_be32(b, at, v);
        put_be32(b, map + at, v);
    };
    const std::string sizes = std::to_string(map) + " " + std::to_string(map - 256) + " " +
                              std::to_string(good.size() - map);
    std::vector<Case> cases = {
        {"a short header block", [](Bytes& b) { b.resize(200); }, 3, "()", false},
        {"version 1", [](Bytes& b) { b[128] = 1; }, 1,
         "(256 " + sizes + " " + std::to_string(good.size()) + " 1)", true},
        {"one byte longer", [](Bytes& b) { b.push_back(0); }, 1,
         "(256 " + sizes + " " + std::to_string(good.size() + 1) + " 2)", false},
        {"data offset 255", [&](Bytes& b) { header_words(b, 0, 255); }, 1,
         "(255 " + sizes + " " + std::to_string(good.size()) + " 2)", false},
        {"data running into the map", [&](Bytes& b) { put_be32(b, 8, map - 255); }, 1,
         "(256 " + std::to_string(map) + " " + std::to_string(map - 255) + " " + std::to_string(good.size() - map) +
             " " + std::to_string(good.size()) + " 2)",
         false},
        {"a map copy that differs", [&](Bytes& b) { put_be32(b, map + 8, 7); }, 1,
         "(\"Different header map\" 256 " + sizes + " 256 " + std::to_string(map) + " 7 " +
             std::to_string(good.size() - map) + ")",
         true},
        {"type-list offset 40", [&](Bytes& b) { put_be32(b, map + 26, 40); }, 1, "\"Bad map\"", true},
        {"name list past the map", [&](Bytes& b) { put_be32(b, map + 30, 0x10000); }, 1, "\"Bad map\"", true},
        {"a type count past the map", [&](Bytes& b) { put_be32(b, tl, 0x7FFFFFFF); }, 1, "\"Bad map\"", true},
        {"a type count below -1", [&](Bytes& b) { put_be32(b, tl, 0xFFFFFFFE); }, 1, "\"Bad map\"", true},
        {"a record count below -1", [&](Bytes& b) { put_be32(b, l.type_entries[0] + 4, 0xFFFFFFFE); }, 1,
         "\"Bad map\"", true},
        {"a record count past the name list", [&](Bytes& b) { put_be32(b, l.type_entries[2] + 4, 5); }, 1,
         "\"Bad map\"", true},
        {"a list inside the type list", [&](Bytes& b) { put_be32(b, l.type_entries[0] + 8, 8); }, 1, "\"Bad map\"",
         true},
        {"two lists over each other", [&](Bytes& b) { put_be32(b, l.type_entries[1] + 8, be32_at(b, l.type_entries[0] + 8) + 26); },
         1, "\"Bad map\"", true},
        {"a name offset past the names", [&](Bytes& b) { put_be32(b, l.references[0] + 4, 400); }, 1, "\"Bad map\"",
         true},
        {"a name running past the map", [&](Bytes& b) { b[l.name_list] = 200; }, 1, "\"Bad map\"", true},
        {"data past the data area", [&](Bytes& b) { put_be32(b, l.references[2] + 14, 1000); }, 1, "\"Bad map\"",
         true},
        {"a negative data offset", [&](Bytes& b) { put_be32(b, l.references[2] + 10, 0xFFFFFFF0); }, 1, "\"Bad map\"",
         true},
        {"a negative size", [&](Bytes& b) { put_be32(b, l.references[2] + 14, 0xFFFFFFFF); }, 1, "\"Bad map\"",
         true},
    };
    std::string path = dir.file("damaged.db");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.damage(b);
        write_whole_file(path, b);
        EXPECT_EQ(is_database_file(path.c_str()), c.recognised);
        uint32_t bytes_before = handle_bytes;
        EXPECT_FALSE(completes([&] { open(path); }));
        EXPECT_EQ(last_error.category, DATABASE_ERROR);
        EXPECT_EQ(last_error.code, c.code);
        EXPECT_EQ(printed(last_error.culprit), c.culprit);
        EXPECT_EQ(database_chain, nullptr);
        EXPECT_EQ(handle_bytes, bytes_before);
        EXPECT_TRUE(file_opens_exclusively(path.c_str())) << "the file was closed";
    }

    // A preload that fails takes back what the open made.
    std::vector<TestRecord> preloaded = sample();
    for (TestRecord& r : preloaded) r.attributes = 0x04;
    write_whole_file(path, build_database_file(preloaded));
    uint32_t bytes_before = handle_bytes;
    {
        seam::SeamGuard<void* (*)(uint32_t, uint32_t)> no_memory(
            seam::global_alloc, [](uint32_t, uint32_t bytes) -> void* {
                return bytes == 6 ? nullptr : GlobalAlloc(GMEM_MOVEABLE, bytes);  // "second"
            });
        EXPECT_FALSE(completes([&] { open(path); }));
    }
    EXPECT_EQ(last_error.code, 2);
    EXPECT_EQ(database_chain, nullptr);
    EXPECT_EQ(handle_bytes, bytes_before) << "the records loaded first are disposed of";
    EXPECT_TRUE(file_opens_exclusively(path.c_str()));
    DatabaseFile* db = open(path);
    EXPECT_EQ(bytes_in(db->map.reference({0, 1}).handle), bytes_of("second")) << "preloaded";

    // A resource file is no database, even one whose header would do.
    std::string rsrc = dir.file("empty.rsrc");
    write_whole_file(rsrc, build_resource_file({}));
    EXPECT_FALSE(is_database_file(rsrc.c_str()));
    EXPECT_FALSE(is_database_file(dir.file("absent.db").c_str()));
}

// One file under several spellings is one database; its opens are counted.
TEST_F(DatabaseFiles, OneFileUnderEverySpellingIsOneDatabase) {
    std::string path = make("Notes.db", sample());
    std::string folder = dir.path().substr(dir.path().find_last_of('\\') + 1);
    std::vector<std::string> spellings = {dir.file("NOTES.DB"), dir.path() + "\\.\\notes.db",
                                          dir.path() + "\\..\\" + folder + "\\Notes.db", dir.path() + "/Notes.db"};
    DatabaseFile* db = open(path);
    for (const std::string& s : spellings) EXPECT_EQ(open(s), db) << s;
    EXPECT_EQ(db->opens, 5u);
    EXPECT_EQ(db->next, nullptr) << "one map in the chain";
    Handle h = find(db, "TEXT", 129);
    database_mark_changed(h);
    for (int i = 0; i < 4; ++i) database_close(db, false);
    EXPECT_TRUE(database_is_open(db));
    EXPECT_TRUE(handle_is_live(h));
    database_close(db, false);
    EXPECT_EQ(database_chain, nullptr);
    EXPECT_FALSE(handle_is_live(h));

    // Opened for reading, it cannot be opened again for writing.
    db = open(path, 0);
    EXPECT_FALSE(database_writable(db));
    expect_error(9, nil, [&] { open(dir.file("NOTES.DB"), 1); });
    EXPECT_EQ(open(dir.file("NOTES.DB"), 0), db);
    EXPECT_EQ(db->opens, 2u);
}

// Opened by a relative path, a database is opened again by its full path:
// a change of the current directory (as a file dialog makes) does not make
// it write another file of that name.
TEST_F(DatabaseFiles, ADatabaseKeepsItsFileWhenTheCurrentDirectoryChanges) {
    std::string path = make("here.db", sample());
    ScratchDir elsewhere;
    write_whole_file(elsewhere.file("here.db"), build_database_file({}));
    const Bytes other = read_whole_file(elsewhere.file("here.db"));
    char saved[MAX_PATH];
    GetCurrentDirectoryA(sizeof saved, saved);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.path().c_str()));
    DatabaseFile* db = open("here.db");
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.path().c_str()));
    Handle h = find(db, "TEXT", 128);
    set_bytes(h, bytes_of("still here"));
    database_mark_changed(h);
    database_close(db, false);
    SetCurrentDirectoryA(saved);
    EXPECT_EQ(read_whole_file(elsewhere.file("here.db")), other);
    DatabaseContents c;
    ASSERT_EQ(read_database_file(read_whole_file(path), c), "");
    EXPECT_EQ(c.records[0].data, bytes_of("still here"));
}

// Held open by someone who shares reading only, the file opens read-only
// for mode 1 and not at all for mode 2; nothing can change it.
TEST_F(DatabaseFiles, ModeOneFallsBackToReading) {
    std::string path = make("held.db", sample());
    const Bytes before = read_whole_file(path);
    HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(completes([&] { open(path, 2); }));
    EXPECT_EQ(last_error.category, LANGUAGE_ERROR);
    DatabaseFile* db = open(path, 1);
    EXPECT_FALSE(database_writable(db));
    EXPECT_TRUE(db->map.attributes() & 0x80);
    Handle h = find(db, "TEXT", 128);
    EXPECT_EQ(bytes_in(h), bytes_of("first text"));
    expect_error(9, nil, [&] { database_mark_changed(h); });
    expect_error(9, nil, [&] { database_set_attributes(h, 0); });
    expect_error(9, nil, [&] { database_set_record_info(h, 1, nullptr); });
    expect_error(9, nil, [&] { database_remove_record(h); });
    expect_error(9, nil, [&] { database_add_record(NewHandle(1), TEXT, 1, nullptr, db); });
    expect_error(9, nil, [&] { database_compact(db); });
    database_update(db);
    database_close(db, false);
    CloseHandle(holder);
    EXPECT_EQ(read_whole_file(path), before);
}

// The layout a writer keeps, read back by the fixture reader: new types and
// references in place, packing after a removal, names in place or
// appended, a grown record where the map was, the header block's slot pairs
// as they were.
TEST_F(DatabaseFiles, TheWritersLayout) {
    DatabaseOptions options;
    options.slots = {{1, 2}, {0x12345678, 0x9ABCDEF0}};
    std::string path = make("layout.db", {}, options);
    DatabaseFile* db = open(path);
    database_add_record(handle_of(bytes_of("a1")), code("AAAA"), 1, counted("first").data(), db);
    EXPECT_EQ(db->map.entry(0).list_offset, 16u) << "the only entry's list";
    database_add_record(handle_of(bytes_of("b1")), code("BBBB"), 1, nullptr, db);
    database_add_record(handle_of(bytes_of("a2")), code("AAAA"), 2, counted("second").data(), db);
    database_update(db);
    DatabaseContents c;
    ASSERT_EQ(read_database_file(read_whole_file(path), c), "");
    EXPECT_EQ(c.types, (std::vector<std::string>{"AAAA", "BBBB"}));
    EXPECT_EQ(c.list_offsets, (std::vector<uint32_t>{28, 80})) << "B's list moved on by 26 behind the second A";
    ASSERT_EQ(c.records.size(), 3u);
    EXPECT_EQ(c.records[1].name, "second");
    EXPECT_EQ(c.records[1].attributes, 0x40) << "changed and native text; changed cleared when written";
    EXPECT_EQ(c.records[2].data, bytes_of("b1"));
    EXPECT_EQ(be32_at(c.header_block, 8), 1u);
    EXPECT_EQ(be32_at(c.header_block, 20), 0x9ABCDEF0u) << "the slot pairs are written back as read";

    // Renaming: a shorter name in place, a longer one appended.
    Handle a1 = find(db, "AAAA", 1);
    uint32_t names = static_cast<uint32_t>(c.name_list.size());
    database_set_record_info(a1, 1, counted("fir").data());
    database_update(db);
    ASSERT_EQ(read_database_file(read_whole_file(path), c), "");
    EXPECT_EQ(c.name_list.size(), names);
    EXPECT_EQ(c.records[0].name, "fir");
    database_set_record_info(a1, 11, counted("firstly").data());
    database_update(db);
    ASSERT_EQ(read_database_file(read_whole_file(path), c), "");
    EXPECT_EQ(c.name_list.size(), names + 8);
    EXPECT_EQ(c.records[0].name, "firstly");
    EXPECT_EQ(c.records[0].id, 11);

    // Removing B's only record: the type stays counted until the update
    // packs the map; then only the names in use stay, in reference order.
    Handle b1 = find(db, "BBBB", 1);
    database_remove_record(b1);
    EXPECT_EQ(database_count_types(db), 2);
    EXPECT_EQ(database_count_records(code("BBBB"), db), 0);
    database_update(db);
    EXPECT_EQ(database_count_types(db), 1);
    ASSERT_EQ(read_database_file(read_whole_file(path), c), "");
    EXPECT_EQ(c.types, std::vector<std::string>{"AAAA"});
    EXPECT_EQ(c.list_offsets, std::vector<uint32_t>{16});
    EXPECT_EQ(c.name_list, (Bytes{7, 'f', 'i', 'r', 's', 't', 'l', 'y', 6, 's', 'e', 'c', 'o', 'n', 'd'}));
    DisposeHandle(b1);

    // A record that grows by one byte goes where the map was; the map
    // follows it and ends the file.
    Handle a2 = find(db, "AAAA", 2);
    uint32_t old_map = c.map_offset;
    set_bytes(a2, bytes_of("a2+"));
    database_mark_changed(a2);
    database_update(db);
    Bytes file = read_whole_file(path);
    ASSERT_EQ(read_database_file(file, c), "");
    EXPECT_EQ(c.records[1].data_offset, static_cast<int32_t>(old_map - 256));
    EXPECT_EQ(c.map_offset, old_map + 3);
    EXPECT_EQ(file.size(), c.map_offset + c.map_length);
    // One that shrinks stays in place (unless the database is compacted,
    // which the live bytes, 5 of 9, would ask for).
    set_symbol_global_value(sym_compact_databases, nil);
    set_bytes(a2, bytes_of("A"));
    database_mark_changed(a2);
    database_update(db);
    ASSERT_EQ(read_database_file(read_whole_file(path), c), "");
    EXPECT_EQ(c.records[1].data_offset, static_cast<int32_t>(old_map - 256));
    EXPECT_EQ(c.records[1].data, bytes_of("A"));
}

// Files laid out otherwise than this system's writer does, but sound: lists
// out of the order of their entries, unused bytes before the map, a record
// without data that claims a size. Changing them keeps them sound.
TEST_F(DatabaseFiles, FilesOfAnotherLayoutStaySound) {
    DatabaseLayout l;
    DatabaseOptions options;
    options.gap_before_map = 40;
    std::vector<TestRecord> records = {rec("AAAA", 1, "a1"), rec("AAAA", 2, "a2"), rec("BBBB", 1, "b1"),
                                       rec("CCCC", 1, "c1")};
    records[3].no_data = true;
    Bytes file = build_database_file(records, options, &l);
    // A's two references and B's one change places, and the entries say so.
    uint32_t a_list = be32_at(file, l.type_entries[0] + 8);
    Bytes a(file.begin() + l.references[0], file.begin() + l.references[0] + 52);
    Bytes b(file.begin() + l.references[2], file.begin() + l.references[2] + 26);
    std::copy(b.begin(), b.end(), file.begin() + l.references[0]);
    std::copy(a.begin(), a.end(), file.begin() + l.references[0] + 26);
    put_be32(file, l.type_entries[1] + 8, a_list);
    put_be32(file, l.type_entries[0] + 8, a_list + 26);
    put_be32(file, l.references[3] + 14, 100);  // C has no data, yet a size of 100
    std::string path = dir.file("foreign.db");
    write_whole_file(path, file);
    const Bytes header_block(file.begin() + 128, file.begin() + 256);

    DatabaseFile* db = open(path);
    EXPECT_EQ(bytes_in(find(db, "AAAA", 2)), bytes_of("a2"));
    EXPECT_EQ(bytes_in(find(db, "BBBB", 1)), bytes_of("b1"));
    database_add_record(handle_of(bytes_of("a3")), code("AAAA"), 3, counted("third").data(), db);
    database_add_record(handle_of(bytes_of("d1")), code("DDDD"), 1, nullptr, db);
    Handle grown = find(db, "BBBB", 1);
    set_bytes(grown, bytes_of("b1 grown"));
    database_mark_changed(grown);
    Handle c = find(db, "CCCC", 1);
    set_bytes(c, bytes_of("c1"));
    database_mark_changed(c);
    database_close(db, false);

    Bytes after = read_whole_file(path);
    DatabaseContents contents;
    ASSERT_EQ(read_database_file(after, contents), "");
    EXPECT_EQ(Bytes(after.begin() + 128, after.begin() + 256), header_block) << "nothing written inside the header";
    EXPECT_EQ(database_content(after), "TOLVTDB \n"
                                       "AAAA 1 - 0 6131\n"
                                       "AAAA 2 - 0 6132\n"
                                       "AAAA 3 \"third\" 64 6133\n"
                                       "BBBB 1 - 64 62312067726f776e\n"
                                       "CCCC 1 - 64 6331\n"
                                       "DDDD 1 - 64 6431\n");
    db = open(path);
    EXPECT_EQ(bytes_in(find(db, "BBBB", 1)), bytes_of("b1 grown"));
}

// Text types are read from the Macintosh character set unless marked as
// native text; what is written is never converted.
TEST_F(DatabaseFiles, TextTypesLoadConverted) {
    std::string path = make("text.db", {rec("TxtA", 1, "caf\x8E\xAD"), rec("TEXT", 2, "\x8E"), rec("Data", 3, "\x8E"),
                                         rec("Txt ", 4, "\x8E", "", 0x40)});
    DatabaseFile* db = open(path);
    EXPECT_EQ(bytes_in(find(db, "TxtA", 1)), (Bytes{'c', 'a', 'f', 0xE9, 0xAD})) << "0xAD has no equivalent: kept";
    EXPECT_EQ(bytes_in(find(db, "TEXT", 2)), Bytes{0xE9});
    EXPECT_EQ(bytes_in(find(db, "Data", 3)), Bytes{0x8E});
    EXPECT_EQ(bytes_in(find(db, "Txt ", 4)), Bytes{0x8E});
    Handle h = find(db, "TxtA", 1);
    database_mark_changed(h);
    EXPECT_EQ(database_record_attributes(h), 0x42);
    database_update(db);
    database_release_record(h, true);
    EXPECT_EQ(bytes_in(find(db, "TxtA", 1)), (Bytes{'c', 'a', 'f', 0xE9, 0xAD})) << "written as it was, read unconverted";
}

// A changed record whose data the image took back (released or detached)
// keeps its data in the file; a changed or added record's handle is not
// purged before it is written, and a handle disposed of behind the
// database's back names no record.
TEST_F(DatabaseFiles, ChangedDataIsNotLostToAReleaseOrAPurge) {
    std::vector<TestRecord> records = sample();
    records[2].attributes = 0x20;  // PICT 501, purgeable
    std::string path = make("kept.db", records);
    DatabaseFile* db = open(path);
    Handle released = find(db, "TEXT", 128);
    set_bytes(released, bytes_of("never written"));
    database_mark_changed(released);
    database_release_record(released, true);
    Handle detached = find(db, "TEXT", 129);
    set_bytes(detached, bytes_of("the image's now"));
    database_mark_changed(detached);
    database_release_record(detached, false);
    Handle picture = find(db, "PICT", 501);
    set_bytes(picture, bytes_of("changed picture"));
    database_mark_changed(picture);
    Handle added = handle_of(bytes_of("added"));
    HPurge(added);
    database_add_record(added, TEXT, 200, nullptr, db);
    PurgeMem(0xFFFFFFFF);
    EXPECT_EQ(bytes_in(picture), bytes_of("changed picture"));
    EXPECT_EQ(bytes_in(added), bytes_of("added"));
    database_update(db);
    DatabaseContents c;
    ASSERT_EQ(read_database_file(read_whole_file(path), c), "");
    ASSERT_EQ(c.records.size(), 6u);
    EXPECT_EQ(c.records[0].data, bytes_of("first text"));
    EXPECT_EQ(c.records[1].data, bytes_of("second"));
    EXPECT_EQ(c.records[3].data, bytes_of("added"));
    EXPECT_EQ(c.records[4].data, bytes_of("changed picture"));
    // Written, the purgeable record may be purged again; a lookup reloads it.
    PurgeMem(0xFFFFFFFF);
    EXPECT_TRUE(handle_is_empty(picture));
    EXPECT_EQ(bytes_in(find(db, "PICT", 501)), bytes_of("changed picture"));

    Handle third = find(db, "TEXT", 130);
    DisposeHandle(third);
    expect_error(5, nil, [&] { database_record_info(third); });
    EXPECT_EQ(bytes_in(find(db, "TEXT", 130)), bytes_of("third text"));
    DisposeHandle(detached);
}

namespace {

// The same changes every time: one record grows, one shrinks, one is added
// with a name, one removed, one renamed.
void make_changes(DatabaseFile* db) {
    Handle grow = find(db, "TEXT", 128);
    set_bytes(grow, Bytes(300, 'g'));
    database_mark_changed(grow);
    Handle shrink = find(db, "PICT", 501);
    set_bytes(shrink, bytes_of("pi"));
    database_mark_changed(shrink);
    database_add_record(handle_of(bytes_of("added")), code("NEW "), 1, counted("newcomer").data(), db);
    Handle removed = find(db, "TEXT", 129);
    database_remove_record(removed);
    DisposeHandle(removed);
    database_set_record_info(find(db, "TEXT", 130), 131, counted("renamed third").data());
}

}  // namespace

// Each write path made to fail at each of its writes in turn: the file
// keeps its old content, the database its changes, and a later write
// gives the file its new content.
TEST_F(DatabaseFiles, AFailedWriteLeavesTheOldFileAndTheChanges) {
    const Bytes original = build_database_file(sample());
    std::string path = dir.file("a.db");
    struct WritePath {
        const char* what;
        std::function<void(DatabaseFile*)> change;
        std::function<void(DatabaseFile*)> write;
    };
    std::vector<WritePath> paths = {
        {"an update", make_changes, database_update},
        {"a grown record written alone",
         [](DatabaseFile* db) {
             Handle h = find(db, "PICT", 501);
             set_bytes(h, Bytes(40, 'p'));
             database_mark_changed(h);
         },
         [](DatabaseFile* db) { database_write_one(find(db, "PICT", 501)); }},
        {"a compaction", make_changes, database_compact},
        {"a close", make_changes, [](DatabaseFile* db) { database_close(db, false); }},
    };
    WriteSeam guard(seam::file_write, counting_write);
    for (const WritePath& w : paths) {
        SCOPED_TRACE(w.what);
        fail_at = -1;
        write_whole_file(path, original);
        DatabaseFile* db = open(path);
        w.change(db);
        w.write(db);
        close_all_databases();
        // The maps written carry the handles of the records in memory, so
        // the new files compare by what they hold.
        const std::string changed = database_content(read_whole_file(path));
        ASSERT_NE(changed, database_content(original));
        ASSERT_EQ(changed.substr(0, 7), "TOLVTDB") << changed;

        int failures = 0;
        for (fail_at = 0;; ++fail_at) {
            write_whole_file(path, original);
            db = open(path);
            w.change(db);
            writes_seen = 0;
            if (completes([&] { w.write(db); })) {
                close_all_databases();
                EXPECT_EQ(database_content(read_whole_file(path)), changed) << "no write failed at " << fail_at;
                break;
            }
            ++failures;
            EXPECT_EQ(last_error.code, ERR_DISK_FULL);
            EXPECT_EQ(read_whole_file(path), original) << "failing write " << fail_at;
            ASSERT_TRUE(database_is_open(db)) << "a failed close leaves the database open";
            EXPECT_TRUE(db->map.attributes() & 0x20) << "the changes stay marked";
            int failed = fail_at;
            fail_at = -1;
            w.write(db);
            close_all_databases();
            EXPECT_EQ(database_content(read_whole_file(path)), changed)
                << "a later write succeeds after failing write " << failed;
            fail_at = failed;
        }
        EXPECT_GE(failures, 2) << "records and map were each made to fail";
    }
}

// A disk too full to grow the file: nothing is overwritten.
TEST_F(DatabaseFiles, AFileThatCannotGrowIsLeftAsItWas) {
    std::string path = make("full.db", sample());
    const Bytes original = read_whole_file(path);
    DatabaseFile* db = open(path);
    make_changes(db);
    seam::SeamGuard<bool (*)(void*)> full(seam::file_set_end, [](void*) {
        SetLastError(ERROR_DISK_FULL);
        return false;
    });
    expect_error(ERR_DISK_FULL, nil, [&] { database_update(db); });
    EXPECT_EQ(read_whole_file(path), original);
    expect_error(ERR_DISK_FULL, nil, [&] { database_close(db, false); });
    EXPECT_TRUE(database_is_open(db));
    database_close(db, true);
    EXPECT_EQ(read_whole_file(path), original);
}

// Closing every database, one of which cannot be written back: its failure
// is reported, it is closed with its file as it was, the others are
// written back and closed.
TEST_F(DatabaseFiles, ClosingAllGoesOnPastADatabaseThatCannotBeWritten) {
    std::string first_path = make("first.db", sample());
    std::string lost_path = make("lost.db", sample());
    std::string last_path = make("last.db", sample());
    DatabaseFile* first = open(first_path);
    DatabaseFile* lost = open(lost_path);
    DatabaseFile* last = open(last_path);
    for (DatabaseFile* db : {first, lost, last}) {
        Handle h = find(db, "TEXT", 128);
        set_bytes(h, bytes_of("changed"));
        database_mark_changed(h);
    }
    // The file goes away while another database holds the one open file.
    std::string moved = dir.file("moved.db");
    ASSERT_TRUE(MoveFileA(lost_path.c_str(), moved.c_str()));
    const Bytes lost_before = read_whole_file(moved);
    uint32_t errors = error_count;
    close_all_databases();
    EXPECT_EQ(database_chain, nullptr);
    EXPECT_EQ(error_count, errors + 1);
    EXPECT_EQ(last_error.category, DATABASE_ERROR);
    EXPECT_EQ(last_error.code, 3);
    EXPECT_EQ(read_whole_file(moved), lost_before);
    for (const std::string& p : {first_path, last_path}) {
        DatabaseContents c;
        ASSERT_EQ(read_database_file(read_whole_file(p), c), "");
        EXPECT_EQ(c.records[0].data, bytes_of("changed")) << p;
    }
}
