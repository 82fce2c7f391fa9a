// The file layer: reference numbers, platform failures as run-time error
// numbers and language errors, open files, type and creator, temporary files.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "core/boot.h"
#include "core/handles.h"
#include "core/strings.h"
#include "system/file_errors.h"
#include "system/file_layer.h"
#include "system/file_types.h"
#include "system/mac_errors.h"
#include "system/pathnames.h"
#include "system/reference_numbers.h"
#include "system/resource_manager.h"
#include "system/temp_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// Each test runs on booted layers with a scratch folder of its own. The order matters: the base
// fixture is set up before the layers boot, and open resource files are closed before the base
// tears down. dir is a member, so it is destroyed only after TearDown has run.
class FileLayer : public ZonesTest {
protected:
    void SetUp() override {
        ZonesTest::SetUp();
        boot_test_layers();
    }
    void TearDown() override {
        close_all_res_files();
        ZonesTest::TearDown();
    }
    ScratchDir dir;
};

Value str(const char* text) { return make_string_from_c(text); }

}  // namespace

TEST(ReferenceNumbers, HandedOutInACircle) {
    int16_t first = refnum_allocate(nullptr);
    ASSERT_GT(first, 0);
    refnum_free(first);
    int16_t second = refnum_allocate(nullptr);
    // Numbers run from 1 to 256 and the cursor moves on by one, wrapping at the end: after 7 comes
    // 8, and after 256 comes 256 % 256 + 1 = 1.
    EXPECT_EQ(second, first % 256 + 1) << "a freed number waits for the cursor";
    // Fill the table: 256 numbers in all, then none.
    std::vector<int16_t> taken{second};
    // With second already held, 255 more calls succeed before the table is full. The count of 256
    // holds only if no other number is taken when the test starts.
    for (int16_t r; (r = refnum_allocate(nullptr)) > 0;) taken.push_back(r);
    EXPECT_EQ(taken.size(), 256u);
    EXPECT_EQ(taken.back(), first) << "the freed number comes back last";
    EXPECT_EQ(refnum_allocate(nullptr), -1);
    for (int16_t r : taken) refnum_free(r);
    // 0, -1 and 257 lie outside the range of 1 to 256; freeing them has to be harmless, just as
    // looking up -1 or 0 below has to answer null.
    refnum_free(0);
    refnum_free(-1);
    refnum_free(257);
    EXPECT_EQ(refnum_file(-1), nullptr);
    EXPECT_EQ(refnum_file(0), nullptr);
}

TEST(PlatformErrors, Win32CodesBecomePosixNumbersAndNeverZero) {
    // Several Win32 codes share one errno value. A code of 0, left when a failure set no last
    // error, must still become EIO, because callers take 0 to mean success.
    struct Case {
        DWORD win32;
        int posix;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, ENOENT}, {ERROR_PATH_NOT_FOUND, ENOENT}, {ERROR_INVALID_NAME, ENOENT},
        {ERROR_FILE_EXISTS, EEXIST},    {ERROR_ALREADY_EXISTS, EEXIST}, {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
        {ERROR_DISK_FULL, ENOSPC},      {ERROR_HANDLE_DISK_FULL, ENOSPC}, {ERROR_ACCESS_DENIED, EACCES},
        {ERROR_SHARING_VIOLATION, EACCES}, {ERROR_WRITE_PROTECT, EROFS}, {0, EIO}, {ERROR_GEN_FAILURE, EIO},
    };
    for (const Case& c : cases) EXPECT_EQ(posix_error_from_win32(c.win32), c.posix) << "Win32 code " << c.win32;
}

TEST_F(FileLayer, FailuresCarryTheirRealReason) {
    // errno is cleared before each failing call, so a value left by an earlier one cannot pass for
    // the reason of this one.
    errno = 0;
    EXPECT_EQ(os_file_open(dir.file("missing.txt").c_str(), false, false), nullptr);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    // Asking for the file to be created does not create its folder, so a missing folder gives
    // ENOENT even here.
    EXPECT_EQ(os_file_open((dir.file("no-such-dir") + "\\x.txt").c_str(), true, true), nullptr);
    EXPECT_EQ(errno, ENOENT);
    OsFile* made = os_file_create_new(dir.file("once.txt").c_str());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(os_file_close(made));
    errno = 0;
    EXPECT_EQ(os_file_create_new(dir.file("once.txt").c_str()), nullptr);
    EXPECT_EQ(errno, EEXIST);
    // Unlike the open calls, which answer null and leave the reason in errno, a delete answers the
    // error number itself, with 0 for success.
    EXPECT_EQ(os_file_delete(dir.file("missing.txt").c_str()), ENOENT);
    EXPECT_EQ(os_file_delete(dir.file("once.txt").c_str()), 0);

    Value missing = str((dir.path() + "\\missing.txt").c_str());
    expect_error(ERR_FILE_NOT_FOUND, missing, [&] { open_file_by_pathname(missing, 0, false); });
    EXPECT_EQ(errno, 0) << "the mapping resets the run-time error number";
}

TEST_F(FileLayer, ErrorMappings) {
    Value culprit = str("culprit");
    struct Case {
        int number;
        int32_t error;
        bool with_culprit;  // else the culprit is nil or the number
    };
    const Case os_cases[] = {{ENOENT, ERR_FILE_NOT_FOUND, true}, {EEXIST, ERR_FILE_EXISTS, true},
                             {EMFILE, ERR_TOO_MANY_FILES, false}, {ENOSPC, ERR_DISK_FULL, true},
                             {EACCES, ERR_FILE_SYSTEM, false},   {-1, ERR_FILE_SYSTEM, false}};
    for (const Case& c : os_cases) {
        // Three outcomes: the culprit passed in, nil when too many files are open, or else the
        // number itself as a fixnum, so that an unmapped failure such as -1 still shows which
        // number it was.
        Value expected = c.with_culprit ? culprit : c.error == ERR_TOO_MANY_FILES ? nil : make_fixnum(c.number);
        expect_error(c.error, expected, [&] { raise_os_file_error(culprit, c.number); });
    }
    const Case mac_cases[] = {{-49, ERR_FILE_BUSY, true},     {-47, ERR_FILE_BUSY, true},  {-48, ERR_FILE_EXISTS, true},
                              {-46, ERR_VOLUME_LOCKED, true}, {-44, ERR_VOLUME_LOCKED, true},
                              {-35, ERR_VOLUME_LOCKED, true}, {-43, ERR_FILE_NOT_FOUND, true},
                              {-34, ERR_DISK_FULL, true},     {-33, ERR_DISK_FULL, true},  {-192, ERR_FILE_SYSTEM, false},
                              {-199, ERR_FILE_SYSTEM, false}};
    for (const Case& c : mac_cases) {
        Value expected = c.with_culprit ? culprit : make_fixnum(c.number);
        expect_error(c.error, expected, [&] { raise_mac_file_error(culprit, c.number); });
    }
    // Number 0 means no failure: both functions must return without raising, which the unchanged
    // error count shows.
    uint32_t before = error_count;
    raise_os_file_error(culprit, 0);
    raise_mac_file_error(culprit, 0);
    EXPECT_EQ(error_count, before);
    expect_error(ERR_NOT_AVAILABLE, nil, [] { mac_fs_unsupported(); });
}

TEST_F(FileLayer, ReadWriteSeekSizeAndEnd) {
    std::string path = dir.file("data.bin");
    OsFile* f = os_file_open(path.c_str(), true, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->writable, 1);
    EXPECT_EQ(os_file_write(f, "0123456789", 10), 10u);
    EXPECT_EQ(os_file_size(f), 10);
    EXPECT_EQ(os_file_tell(f), 10);
    EXPECT_EQ(os_file_seek(f, 4), 4);
    // The buffer starts zeroed and only three bytes are read into it, so the text is terminated
    // for the string comparison. The read begins at offset 4 and leaves the position at 7.
    char got[8] = {};
    EXPECT_EQ(os_file_read(f, got, 3), 3u);
    EXPECT_STREQ(got, "456");
    // The position, 7 after the read, lies past the new size of 6. Cutting the file also moves it
    // to the new end, so the block read that follows gets nothing.
    EXPECT_TRUE(os_file_set_eof(f, 6));
    EXPECT_EQ(os_file_size(f), 6);
    EXPECT_EQ(os_file_read_block(f, got, 8), 0u) << "positioned at the new end";
    os_file_close_checked(f);

    // Opening with create empties an existing file.
    f = os_file_open(path.c_str(), true, true);
    EXPECT_EQ(os_file_size(f), 0);
    os_file_close(f);
}

TEST_F(FileLayer, FailedWritesReportWhy) {
    std::string path = dir.file("data.bin");
    write_whole_file(path, bytes_of("abc"));
    OsFile* reader = os_file_open(path.c_str(), false, false);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->writable, 0);
    errno = 0;
    EXPECT_EQ(os_file_write(reader, "x", 1), 0u);
    EXPECT_EQ(errno, EACCES);
    // The checked write raises the disk-full error with a nil culprit even though the reason here
    // is EACCES; the real reason is seen only in errno.
    expect_error(ERR_DISK_FULL, nil, [&] { os_file_write_checked(reader, "x", 1); });
    os_file_close(reader);

    OsFile* f = os_file_open(path.c_str(), true, false);
    {
        // The replacement write stays in place only for this block. It has to set the last error
        // itself, since errno is derived from that: ERROR_DISK_FULL becomes ENOSPC.
        seam::SeamGuard<uint32_t (*)(void*, const void*, uint32_t)> full(
            seam::file_write, [](void*, const void*, uint32_t) -> uint32_t {
                SetLastError(ERROR_DISK_FULL);
                return 0;
            });
        errno = 0;
        EXPECT_FALSE(os_file_write_at(f, 0, "xyz", 3));
        EXPECT_EQ(errno, ENOSPC);
    }
    {
        // A short write that the platform calls a success.
        seam::SeamGuard<uint32_t (*)(void*, const void*, uint32_t)> short_write(
            seam::file_write, [](void*, const void*, uint32_t count) -> uint32_t { return count - 1; });
        errno = 0;
        // Two of three bytes are reported written and no platform error is set, so the file layer
        // has to supply ENOSPC on its own.
        EXPECT_EQ(os_file_write(f, "xyz", 3), 2u);
        EXPECT_EQ(errno, ENOSPC);
    }
    // 0x80000000 is 2147483648, one past the largest signed 32-bit offset, and the checked seek
    // raises an error for it.
    expect_error(ERR_FILE_SYSTEM, [&] { os_file_seek_checked(f, 0x80000000u); });
    os_file_close(f);
}

TEST_F(FileLayer, ExistenceAndExclusiveOpen) {
    std::string path = dir.file("held.txt");
    write_whole_file(path, bytes_of("x"));
    EXPECT_TRUE(os_file_exists(path.c_str()));
    EXPECT_FALSE(os_dir_exists(path.c_str()));
    EXPECT_TRUE(os_dir_exists(dir.path().c_str()));
    EXPECT_FALSE(os_file_exists(dir.path().c_str()));
    EXPECT_FALSE(is_cdrom_path(path.c_str()));
    EXPECT_TRUE(file_opens_exclusively(path.c_str()));
    // Even a handle opened only for reading is enough to make the exclusive open fail until it is
    // closed.
    OsFile* f = os_file_open(path.c_str(), false, false);
    EXPECT_FALSE(file_opens_exclusively(path.c_str()));
    os_file_close(f);
    EXPECT_TRUE(file_opens_exclusively(path.c_str()));
}

TEST_F(FileLayer, TypeAndCreatorOfPlainFilesComeFromTheName) {
    // Case does not matter, and part of an extension can be enough: "pi" gives PICT, but "p" and
    // "mo" fall back to TEXT, as does a name with no extension.
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {{"PHOTO.PICT", "PICT"}, {"clip.Mov", "MooV"}, {"clip.mv2", "MooV"}, {"readme", "TEXT"},
                 {"notes.txt", "TEXT"},  {"a.pi", "PICT"},     {"a.mo", "TEXT"},     {"a.p", "TEXT"}};
    for (const Case& c : cases) {
        std::string path = dir.file(c.name);
        // Four characters and a terminating null.
        char type[5], creator[5];
        get_file_type(path.c_str(), type);  // need not exist
        EXPECT_STREQ(type, c.type) << c.name;
        get_file_creator(path.c_str(), creator);
        EXPECT_STREQ(creator, "????") << c.name;
    }
    std::string text = dir.file("notes.txt");
    write_whole_file(text, bytes_of("some text"));
    // A plain file has nowhere to keep a type: the call leaves both the answer and the file's
    // bytes as they were.
    set_file_type(text.c_str(), "APPL");
    char type[5];
    get_file_type(text.c_str(), type);
    EXPECT_STREQ(type, "TEXT");
    EXPECT_EQ(read_whole_file(text), bytes_of("some text"));
}

TEST_F(FileLayer, TypeAndCreatorOfResourceFilesAreStoredInThem) {
    std::string path = dir.file("doc.pict");  // the extension does not matter
    CreateResFile(path.c_str(), make_res_type("CREA"), make_res_type("TYPE"));
    ASSERT_EQ(ResError(), noErr);
    char type[5], creator[5];
    get_file_type(path.c_str(), type);
    get_file_creator(path.c_str(), creator);
    EXPECT_STREQ(type, "TYPE");
    EXPECT_STREQ(creator, "CREA");
    EXPECT_EQ(find_open_res_file(path.c_str()), -1) << "the probe closes what it opened";

    set_file_type(path.c_str(), "NEWT");
    set_file_creator(path.c_str(), "NEWC");
    Bytes bytes = read_whole_file(path);
    // The type is stored at offsets 82 to 85 and the creator at 86 to 89, the reverse of the order
    // in which CreateResFile takes them.
    EXPECT_EQ(std::string(bytes.begin() + 82, bytes.begin() + 90), "NEWTNEWC");

    // Through the file's own OsFile while it is open.
    int16_t ref = OpenResFile(c_string_to_pascal(path.c_str()));
    ASSERT_GT(ref, 0);
    set_file_type(path.c_str(), "OPEN");
    get_file_type(path.c_str(), type);
    EXPECT_STREQ(type, "OPEN");
    EXPECT_EQ(find_open_res_file(path.c_str()), ref) << "an open file stays open";
}

TEST_F(FileLayer, TemporaryFilesTakeTheFirstFreeNumberAndAreHidden) {
    char saved[MAX_PATH] = {};
    GetEnvironmentVariableA("TMP", saved, sizeof saved);
    // Temporary files are made in the folder TMP names, so pointing it at the scratch folder makes
    // the numbering start at 1 and keeps the stale-file sweep away from real files.
    SetEnvironmentVariableA("TMP", (dir.path() + "\\").c_str());
    auto name_of = [](Value pathname) { return std::string(string_chars(pathname_name(pathname))); };

    // A nil pathname asks for a temporary file. Of the three flags, the first makes a resource
    // file instead of a plain one, the second leaves the file visible, and the third answers nil
    // on failure instead of raising.
    Value first = create_file_or_temp(nil, 0, 0, false, false, true);
    ASSERT_NE(first, nil);
    EXPECT_EQ(name_of(first), "tolvar1.tmp");
    std::string first_path = pathname_to_os_path(first);
    EXPECT_TRUE(GetFileAttributesA(first_path.c_str()) & FILE_ATTRIBUTE_HIDDEN);

    write_whole_file(first_path, bytes_of("live data"));
    Value second = create_file_or_temp(nil, make_res_type("CREA"), make_res_type("TMP "), true, true, true);
    ASSERT_NE(second, nil);
    EXPECT_EQ(name_of(second), "tolvar2.tmp");
    std::string second_path = pathname_to_os_path(second);
    EXPECT_FALSE(GetFileAttributesA(second_path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    // A new resource file is 286 bytes long before anything is added to it, while a plain one
    // starts empty; the size tells which kind was made.
    EXPECT_EQ(read_whole_file(second_path).size(), 286u);
    EXPECT_EQ(read_whole_file(first_path), bytes_of("live data")) << "an existing number is never emptied";

    // At start: a file somebody holds open stays, the others go.
    OsFile* held = os_file_open(first_path.c_str(), false, false);
    delete_stale_temp_files();
    EXPECT_TRUE(os_file_exists(first_path.c_str()));
    EXPECT_FALSE(os_file_exists(second_path.c_str()));
    os_file_close(held);
    // A journal left beside a stale file goes with it, and one whose file is
    // gone goes too: put back, it would fill the next file of its number.
    write_whole_file(first_path + "-journal", bytes_of("old bytes"));
    write_whole_file(dir.path() + "\\tolvar7.tmp-journal", bytes_of("old bytes"));
    delete_stale_temp_files();
    EXPECT_FALSE(os_file_exists(first_path.c_str()));
    EXPECT_FALSE(os_file_exists((first_path + "-journal").c_str()));
    EXPECT_FALSE(os_file_exists((dir.path() + "\\tolvar7.tmp-journal").c_str()));
    // An empty saved value means TMP was not set, so the variable is removed again and not left as
    // an empty string.
    SetEnvironmentVariableA("TMP", saved[0] ? saved : nullptr);
}

TEST_F(FileLayer, CreatingNamedFiles) {
    std::string path = dir.file("made.rsrc");
    Value pathname = str(path.c_str());
    EXPECT_EQ(create_file_or_temp(pathname, 0, 0, true, true, false), pathname);
    EXPECT_EQ(read_whole_file(path).size(), 286u);
    expect_error(ERR_FILE_EXISTS, pathname, [&] { create_file_or_temp(pathname, 0, 0, true, true, false); });
    // The same collision as above, but with the last flag set it is answered with nil and no error
    // is raised.
    EXPECT_EQ(create_file_or_temp(pathname, 0, 0, true, true, true), nil);

    // A plain file over an existing one empties it.
    EXPECT_EQ(create_file_or_temp(pathname, 0, 0, false, false, false), pathname);
    EXPECT_EQ(read_whole_file(path).size(), 0u);
    EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    // The file is now hidden, and Windows refuses to recreate a hidden file with CREATE_ALWAYS
    // unless the hidden attribute is asked for again, so a second creation is worth checking.
    EXPECT_EQ(create_file_or_temp(pathname, 0, 0, false, false, false), pathname) << "hidden files can be remade";

    Value nowhere = str((dir.path() + "\\no-dir\\x.txt").c_str());
    expect_error(ERR_FILE_NOT_FOUND, nowhere, [&] { create_file_or_temp(nowhere, 0, 0, false, true, false); });
    EXPECT_EQ(create_file_or_temp(nowhere, 0, 0, false, true, true), nil);
}
