// The resource manager: the chain of open files, finding and loading,
// adding, changing and writing back, and what a failed write leaves.
#include <windows.h>

#include <cstring>

#include "core/handles.h"
#include "core/strings.h"
#include "system/mac_errors.h"
#include "system/resource_manager.h"
#include "tests/support/failing_writes.h"
#include "tests/support/handle_bytes.h"
#include "tests/support/resource_writer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// Type codes have four characters, so the short one carries a trailing space; the constants must
// match the strings given to the file builder byte for byte, case included, as with "Load" below.
constexpr ResType STR = make_res_type("STR ");
constexpr ResType PICT = make_res_type("PICT");
constexpr ResType LOAD = make_res_type("Load");

// Each test gets its own scratch directory and works on resource files made there. The manager's
// list of open files, current file and loading flag are shared by the whole process, so the
// fixture resets them after each test.
class ResourceManager : public ZonesTest {
protected:
    // The files are closed while the base fixture is still set up, and before the scratch
    // directory is destroyed as a member. The loading flag is set back to 1 because a test that
    // stops early at a failed assertion may have left it off.
    void TearDown() override {
        close_all_res_files();
        SetResLoad(1);
        ZonesTest::TearDown();
    }
    // The file comes from the test support writer and not from the resource manager, so the
    // manager is checked against bytes it did not lay out itself.
    std::string make_file(const std::string& name, const std::vector<TestResource>& resources,
                          const BuildOptions& options = {}) {
        std::string path = dir.file(name);
        write_whole_file(path, build_resource_file(resources, options));
        return path;
    }
    ScratchDir dir;
};

// Gives the file's reference number, which is above 0 on success; a refused open gives -1.
int16_t open(const std::string& path) { return OpenResFile(c_string_to_pascal(path.c_str())); }

// The name comes back as a Pascal string: the length in byte 0, the characters from byte 1. 256
// bytes hold the longest one, 255 characters and the length.
std::string name_of(Handle h) {
    uint8_t name[256];
    GetResInfo(h, nullptr, nullptr, name);
    return std::string(reinterpret_cast<char*>(name) + 1, name[0]);
}

// Parses what is on disk at this moment, so it shows what was written and not what the manager
// holds in memory. Contents that do not parse fail the test here, but the function still returns.
ResourceFileContents contents_of(const std::string& path) {
    ResourceFileContents contents;
    std::string problem = read_resource_file(read_whole_file(path), contents);
    EXPECT_EQ(problem, "") << path;
    return contents;
}

// The answer points into c and is valid only as long as c lives. Calling it on a temporary works
// when the result is used within the same expression; a pointer that is kept needs a named
// ResourceFileContents. A missing resource gives nullptr.
const ListedResource* find_listed(const ResourceFileContents& c, const std::string& type, int16_t id) {
    for (const ListedResource& r : c.resources) {
        if (r.type == type && r.id == id) return &r;
    }
    return nullptr;
}

// The tests rely on these contents: STR 128 to 130 holding "alpha", "beta" and "gamma", of which
// 128 is named "first" and 130 "third", then PICT 501 with 40 bytes of 7, and the Load resource
// added here, whose name is empty.
std::vector<TestResource> sample() {
    std::vector<TestResource> resources = sample_resources();
    resources.push_back({"Load", 0, "", 0, bytes_of("(define x 1)"), false});
    return resources;
}

}  // namespace

TEST_F(ResourceManager, FindingAndLoading) {
    int16_t ref = open(make_file("a.rsrc", sample()));
    ASSERT_GT(ref, 0) << ResError();
    EXPECT_EQ(CurResFile(), ref);

    // This first get reads the record from the file; the later lookups of 129, by id or by index,
    // must answer the same handle without making another.
    Handle h = GetResource(STR, 129);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(bytes_in(h), counted("beta"));
    EXPECT_EQ(GetResource(STR, 129), h) << "the same handle until released";
    EXPECT_EQ(HomeResFile(h), ref);
    int16_t id;
    ResType type;
    uint8_t name[256];
    GetResInfo(h, &id, &type, name);
    EXPECT_EQ(id, 129);
    EXPECT_EQ(type, STR);
    // STR 129 has no name in the sample, which shows as a length byte of 0.
    EXPECT_EQ(name[0], 0);
    // Four letters of "beta" and the length byte in front of them.
    EXPECT_EQ(SizeResource(h), 5);
    EXPECT_EQ(Get1Resource(STR, 129), h);
    EXPECT_EQ(name_of(GetNamedResource(STR, counted("third").data())), "third");
    // Names are compared with case: "third" is found and "Third" is not.
    EXPECT_EQ(GetNamedResource(STR, counted("Third").data()), 0u);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(GetResource(PICT, 9999), 0u);
    EXPECT_EQ(ResError(), resNotFound);
    // A number that is no resource's handle gives -1 as its home file, since 0 already means no
    // file.
    EXPECT_EQ(HomeResFile(12345), -1);
    EXPECT_EQ(ResError(), resNotFound);

    EXPECT_EQ(CountResources(STR), 3);
    EXPECT_EQ(Count1Resources(STR), 3);
    EXPECT_EQ(Count1Types(), 3);
    ResType order[3];
    // Type indexes start at 1 and follow the order of the types in the file. Index 0 and an index
    // past the last type both give a type of 0.
    for (int16_t i = 1; i <= 3; ++i) GetIndType(&order[i - 1], i);
    EXPECT_EQ(order[0], STR);
    EXPECT_EQ(order[1], PICT);
    EXPECT_EQ(order[2], LOAD);
    GetIndType(&type, 4);
    EXPECT_EQ(type, 0u);
    Get1IndType(&type, 2);
    EXPECT_EQ(type, PICT);
    Get1IndType(&type, 0);
    EXPECT_EQ(type, 0u);

    // Index 0 gives no handle but also no error, while an index past the end reports resNotFound.
    EXPECT_EQ(GetIndResource(STR, 0), 0u);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(GetIndResource(STR, 2), h);
    EXPECT_EQ(GetIndResource(STR, 4), 0u);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Get1IndResource(STR, 2), h);

    // Released: the next get loads it into a new handle. Detached: the
    // handle stays the caller's.
    ReleaseResource(h);
    Handle again = GetResource(STR, 129);
    EXPECT_EQ(bytes_in(again), counted("beta"));
    // The entry is given out again, under another number: the old one names
    // no resource.
    EXPECT_EQ(handle_index(again), handle_index(h));
    EXPECT_EQ(HomeResFile(h), -1);
    EXPECT_EQ(ResError(), resNotFound);
    // Detaching cuts the tie between handle and map entry but leaves the resource in the file. The
    // next get therefore reads it from disk into a new handle, and the detached one is left for
    // the test to dispose of.
    DetachResource(again);
    EXPECT_EQ(HomeResFile(again), -1);
    EXPECT_TRUE(handle_is_live(again));
    Handle third = GetResource(STR, 129);
    EXPECT_NE(third, again);
    EXPECT_EQ(bytes_in(third), counted("beta"));
    DisposeHandle(again);
    Value text = res_type_to_string(PICT);
    EXPECT_STREQ(string_chars(text), "PICT");
}

TEST_F(ResourceManager, OneFileUnderEverySpellingOfItsPath) {
    std::string path = make_file("Resource File With A Long Name.rsrc", sample());
    int16_t ref = open(path);
    ASSERT_GT(ref, 0);
    // A second file is opened so that the first is no longer current. Without it, the check that
    // reopening leaves the current file alone could not fail.
    int16_t other = open(make_file("other.rsrc", {{"STR ", 1, "", 0, counted("x"), false}}));
    ASSERT_GT(other, 0);
    char short_path[MAX_PATH];
    ASSERT_NE(GetShortPathNameA(path.c_str(), short_path, sizeof short_path), 0u);
    std::string lower = path;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    char saved_dir[MAX_PATH];
    GetCurrentDirectoryA(sizeof saved_dir, saved_dir);
    // The bare file name in the list below resolves only from inside the scratch directory.
    SetCurrentDirectoryA(dir.path().c_str());
    // Windows resolves "sub\.." by text alone, so no directory of that name has to exist. Opening
    // any of these spellings must answer the reference number of the file already open and not
    // make a second map for it.
    for (const std::string& spelling : {lower, std::string(short_path), std::string("Resource File With A Long Name.rsrc"),
                                        dir.path() + "\\.\\sub\\..\\Resource File With A Long Name.rsrc"}) {
        EXPECT_EQ(open(spelling), ref) << spelling;
        EXPECT_EQ(find_open_res_file(spelling.c_str()), ref) << spelling;
        EXPECT_EQ(CurResFile(), other) << "the current file stays";
    }
    // Windows does not remove a directory that is a process's current one, so the old one must be
    // back before the scratch directory is cleaned up.
    SetCurrentDirectoryA(saved_dir);
    EXPECT_EQ(find_open_res_file(dir.file("nothing.rsrc").c_str()), -1);
}

TEST_F(ResourceManager, TheChainSearchesFromTheCurrentFileBack) {
    // Ids 1 and 2 exist in one file each and id 3 in both, so the result of a lookup tells which
    // file was searched first.
    int16_t a = open(make_file("a.rsrc", {{"STR ", 1, "", 0, counted("a-only"), false},
                                           {"STR ", 3, "", 0, counted("a-three"), false}}));
    int16_t b = open(make_file("b.rsrc", {{"STR ", 2, "", 0, counted("b-only"), false},
                                           {"STR ", 3, "", 0, counted("b-three"), false}}));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(CurResFile(), b);
    EXPECT_EQ(bytes_in(GetResource(STR, 3)), counted("b-three"));
    EXPECT_NE(GetResource(STR, 1), 0u) << "files opened before the current one are searched";

    UseResFile(a);
    EXPECT_EQ(CurResFile(), a);
    EXPECT_NE(GetResource(STR, 1), 0u);
    EXPECT_EQ(GetResource(STR, 2), 0u) << "files opened after the current one are not";
    EXPECT_EQ(bytes_in(GetResource(STR, 3)), counted("a-three"));
    // The count takes in every open file whichever is current, 2 + 2 = 4, whereas Count1Resources
    // counts the current file alone.
    EXPECT_EQ(CountResources(STR), 4);
    EXPECT_EQ(Count1Resources(STR), 2);
    // Indexed access ignores the current file as well. With a current, index 1 is still the first
    // entry of b, and index 4 is the second entry of a.
    EXPECT_EQ(bytes_in(GetIndResource(STR, 1)), counted("b-only")) << "indexed: from the newest";
    EXPECT_NE(GetIndResource(STR, 4), 0u);

    // An unknown reference number reports an error and leaves the current file as it was.
    UseResFile(77);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), a);
    UseResFile(b);
    CloseResFile(b);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), a) << "the file opened before the closed current one";
    EXPECT_EQ(CountResources(STR), 2);
    // A reference number is of no use after closing: the second close finds no such file.
    CloseResFile(b);
    EXPECT_EQ(ResError(), resFNotFound);
    CloseResFile(a);
    EXPECT_EQ(CurResFile(), 0);
}

TEST_F(ResourceManager, NoCurrentFile) {
    int16_t ref = open(make_file("a.rsrc", sample()));
    // 0 is a valid argument and means no current file. The opened file stays open but is out of
    // reach for lookups by id.
    UseResFile(0);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), 0);
    EXPECT_EQ(GetResource(STR, 128), 0u);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Get1Resource(STR, 128), 0u);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Count1Types(), 0);
    EXPECT_EQ(Count1Resources(STR), 0);
    // The add is refused for want of a current file to take the resource, so the handle still
    // belongs to the test, which disposes of it.
    Handle h = NewHandle(1);
    AddResource(h, STR, 1, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    DisposeHandle(h);
    EXPECT_NE(GetIndResource(STR, 1), 0u) << "indexed searches see every file";
    EXPECT_EQ(GetResFileAttrs(0), 0);
    UpdateResFile(0);
    EXPECT_EQ(ResError(), noErr);
    (void)ref;
}

TEST_F(ResourceManager, LoadingFlagPurgedHandlesAndPreloading) {
    std::vector<TestResource> resources = sample();
    resources[0].attributes = 0x04;  // preload STR 128
    std::string path = make_file("a.rsrc", resources);
    int16_t ref = open(path);
    ASSERT_GT(ref, 0);
    // Damage the data behind the open file: only the preloaded resource
    // was read before.
    Bytes on_disk = read_whole_file(path);
    // Zeroes file bytes 256 to 295. The record of "alpha" takes the first 10 of them, 4 for the
    // length and 6 for the data; the zeroed range also covers the length of STR 129, which
    // therefore reads as 0.
    std::fill(on_disk.begin() + 256, on_disk.begin() + 256 + 40, 0);
    // The resource manager still has this file open, so the second handle has to share both
    // reading and writing.
    HANDLE w = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    DWORD n;
    SetFilePointer(w, 256, nullptr, FILE_BEGIN);
    WriteFile(w, on_disk.data() + 256, 40, &n, nullptr);
    CloseHandle(w);
    EXPECT_EQ(bytes_in(GetResource(STR, 128)), counted("alpha"));
    EXPECT_EQ(GetHandleSize(GetResource(STR, 129)), 0) << "read now, from the zeroed record";
    CloseResFile(ref);

    // Puts intact contents back, because the second half of the test needs records that can be
    // read again.
    write_whole_file(path, build_resource_file(sample()));
    ref = open(path);
    SetResLoad(0);
    Handle h = GetResource(STR, 130);
    EXPECT_EQ(bytes_in(h), counted("gamma")) << "the first get loads whatever the flag";
    SetHandleSize(h, 0);  // as a purge leaves it
    EXPECT_EQ(GetResource(STR, 130), h);
    EXPECT_TRUE(handle_is_empty(h)) << "a purged handle is not loaded again with the flag off";
    // The handle is empty in memory at this point, so the 6 bytes, "gamma" and its length byte,
    // can only come from the record on disk.
    EXPECT_EQ(SizeResource(h), 6) << "the size stored in the file";
    // LoadResource obeys the flag too and leaves the handle empty while loading is off.
    LoadResource(h);
    EXPECT_TRUE(handle_is_empty(h));
    SetResLoad(1);
    // With loading on again, the purged handle is refilled in place; callers that kept it see the
    // data return under the same handle.
    EXPECT_EQ(GetResource(STR, 130), h);
    EXPECT_EQ(bytes_in(h), counted("gamma"));
    SetHandleSize(h, 0);
    LoadResource(h);
    EXPECT_EQ(bytes_in(h), counted("gamma"));
}

TEST_F(ResourceManager, UniqueIds) {
    open(make_file("a.rsrc", sample()));
    // Nothing is added in this test, so 131 and 132 stay free. The second call answers 132 only
    // because the manager remembers its last answer.
    EXPECT_EQ(UniqueID(STR), 131) << "128 to 130 are taken";
    EXPECT_EQ(UniqueID(STR), 132) << "the next call never answers the same id";
    ResType fresh = make_res_type("NEW ");
    EXPECT_EQ(UniqueID(fresh), 128);
    EXPECT_EQ(UniqueID(fresh), 129);
    // Only the type asked for last is remembered. The calls for the other type made it forget STR,
    // so the search starts over at 128, passes the three taken ids and answers 131 again.
    EXPECT_EQ(UniqueID(STR), 131) << "another type restarts at 128";
}

TEST_F(ResourceManager, AddingRemovingAndProtection) {
    std::vector<TestResource> resources = sample();
    resources[3].attributes = 0x08;  // STR 130 protected
    int16_t a = open(make_file("a.rsrc", resources));
    int16_t b = open(make_file("b.rsrc", {{"STR ", 7, "", 0, counted("b"), false}}));
    // Fetched while b is current. After the switch to a the handle is still valid, but its
    // resource lies outside the current file.
    Handle in_b = GetResource(STR, 7);
    UseResFile(a);

    RmveResource(in_b);
    EXPECT_EQ(ResError(), rmvResFailed) << "not the current file";
    Handle protected_one = GetResource(STR, 130);
    RmveResource(protected_one);
    EXPECT_EQ(ResError(), rmvResFailed);
    // Renaming a protected resource reports no error and yet changes nothing, so ResError alone
    // does not tell a caller whether the new name was taken.
    SetResInfo(protected_one, 999, counted("renamed").data());
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(name_of(protected_one), "third");
    RmveResource(12345);
    EXPECT_EQ(ResError(), resNotFound);

    Handle first = GetResource(STR, 128);
    // Removal takes the entry out of the map but does not dispose of the handle, which is why the
    // same handle can be added again further down.
    RmveResource(first);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_TRUE(handle_is_live(first)) << "the handle is the caller's now";
    EXPECT_EQ(GetResource(STR, 128), 0u);
    // Two STR resources remain in a; together with the one in b the total is 3.
    EXPECT_EQ(Count1Resources(STR), 2);
    EXPECT_EQ(CountResources(STR), 3);

    // A handle already in a map, of any type, is refused; so are 0 and a
    // disposed handle.
    Handle loaded = GetResource(STR, 129);
    AddResource(loaded, STR, 5, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    AddResource(loaded, PICT, 5, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    AddResource(0, STR, 5, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    // Makes a handle number that was valid once and names nothing now.
    Handle gone = NewHandle(4);
    DisposeHandle(gone);
    AddResource(gone, STR, 5, nullptr);
    EXPECT_EQ(ResError(), addResFailed);

    // The handle removed above no longer belongs to a map, so it is accepted, here under another
    // type and with a name.
    AddResource(first, PICT, 128, counted("back").data());
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(HomeResFile(first), a);
    EXPECT_EQ(GetResAttrs(first), 0x02) << "added resources are changed";
    EXPECT_EQ(GetResource(PICT, 128), first);
    EXPECT_EQ(name_of(first), "back");
    // Not yet written, so the size is that of the handle: "alpha" and its length byte.
    EXPECT_EQ(SizeResource(first), 6);
    // Bit 0x20 marks a map with changes that still have to reach the file.
    EXPECT_TRUE(GetResFileAttrs(a) & 0x20);
    (void)b;
}

TEST_F(ResourceManager, StringListsAndPatterns) {
    // A string list starts with a two-byte count, high byte first, followed by the strings one
    // after another, each with its own length byte.
    Bytes list = {0, 3};
    for (const char* s : {"one", "two", "three"}) {
        Bytes c = counted(s);
        list.insert(list.end(), c.begin(), c.end());
    }
    // The count claims 5 strings but only 2 follow. Index 3 lies within the count and past the
    // data, so the reader has to check both.
    Bytes lying = {0, 5};
    for (const char* s : {"only", "two"}) {
        Bytes c = counted(s);
        lying.insert(lying.end(), c.begin(), c.end());
    }
    Bytes cut = {0, 2, 3, 'a', 'b', 'c', 200, 'x'};  // the second string runs past the data
    // A pattern list has the same two-byte count, followed by 8 bytes for each pattern.
    Bytes patterns = {0, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Counts 3 patterns and holds the bytes of one, so index 2 passes the count and must be
    // stopped by the size.
    Bytes short_patterns = {0, 3, 1, 2, 3, 4, 5, 6, 7, 8};
    open(make_file("strings.rsrc", {{"STR#", 300, "", 0, list, false},
                                     {"STR#", 301, "", 0, lying, false},
                                     {"STR#", 302, "", 0, cut, false},
                                     {"STR ", 5, "", 0, counted("single"), false},
                                     {"PAT#", 400, "", 0, patterns, false},
                                     {"PAT#", 401, "", 0, short_patterns, false}}));
    uint8_t out[256];
    auto text = [&] { return std::string(reinterpret_cast<char*>(out) + 1, out[0]); };
    struct Case {
        int16_t id, index;
        const char* expected;
    } cases[] = {{300, 1, "one"}, {300, 3, "three"}, {300, 4, ""}, {300, 0, ""}, {300, -1, ""}, {999, 1, ""},
                 {301, 2, "two"}, {301, 3, ""},      {301, 5, ""}, {302, 1, "abc"}, {302, 2, ""}};
    for (const Case& c : cases) {
        // Fills the buffer with an old string first. An expected "" then proves that the call
        // wrote an empty string, and did not merely leave the buffer alone.
        std::memcpy(out, "\x03old", 4);
        GetIndString(out, c.id, c.index);
        EXPECT_EQ(text(), c.expected) << c.id << " " << c.index;
    }
    EXPECT_STREQ(string_chars(get_ind_string_value(300, 2)), "two");
    EXPECT_STREQ(string_chars(get_ind_string_value(300, 9)), "");
    EXPECT_EQ(bytes_in(GetString(5)), counted("single"));

    uint8_t pattern[8];
    auto pattern_is = [&](std::initializer_list<int> bytes) { return Bytes(pattern, pattern + 8) == Bytes(bytes.begin(), bytes.end()); };
    // List 0 is not looked up in the file: its patterns come from the manager itself, and just
    // some indexes have one.
    GetIndPattern(pattern, 0, 1);
    EXPECT_TRUE(pattern_is({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    GetIndPattern(pattern, 0, 4);
    EXPECT_TRUE(pattern_is({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}));
    GetIndPattern(pattern, 0, 20);
    EXPECT_TRUE(pattern_is({0, 0, 0, 0, 0, 0, 0, 0}));
    // Index 2 of list 0 has no pattern. The zeros are those of the call before, so this check
    // depends on the order of the two calls.
    GetIndPattern(pattern, 0, 2);
    EXPECT_TRUE(pattern_is({0, 0, 0, 0, 0, 0, 0, 0})) << "unchanged";
    GetIndPattern(pattern, 400, 2);
    EXPECT_TRUE(pattern_is({9, 10, 11, 12, 13, 14, 15, 16}));
    // Each of these three calls asks for a pattern that is not there and must leave the buffer as
    // it is. This differs from GetIndString, which clears its output on a miss.
    GetIndPattern(pattern, 400, 3);
    GetIndPattern(pattern, 401, 2);  // counted but not there
    GetIndPattern(pattern, 400, 0);
    EXPECT_TRUE(pattern_is({9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(ResourceManager, CreatingAndTheFirstWrite) {
    std::string path = dir.file("new.rsrc");
    // The creator is passed first and the type second, but the file stores the type first, as the
    // last check of this test shows.
    CreateResFile(path.c_str(), make_res_type("CREA"), make_res_type("TYPE"));
    ASSERT_EQ(ResError(), noErr);
    // An empty resource file is the 256 bytes in front of the data area and a map of 30 bytes
    // without types.
    EXPECT_EQ(read_whole_file(path).size(), 286u);
    CreateResFile(path.c_str(), 0, 0);
    EXPECT_EQ(ResError(), dupFNErr);
    CreateResFile((dir.path() + "\\missing\\x.rsrc").c_str(), 0, 0);
    EXPECT_EQ(ResError(), bdNamErr);

    int16_t ref = open(path);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(Count1Types(), 0);
    AddResource(handle_of(bytes_of("hello world")), make_res_type("TEXT"), 128, counted("greeting").data());
    ASSERT_EQ(ResError(), noErr);
    // No UpdateResFile comes before this, so it is the close that writes the new resource to disk.
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);

    Bytes file = read_whole_file(path);
    EXPECT_EQ(be32_at(file, 4), 256u + 4 + 11) << "the first record at data offset 0, then the map";
    // From the data area on, the file is what an independent writer lays out.
    Bytes expected = build_resource_file({{"TEXT", 128, "greeting", 0, bytes_of("hello world"), false}});
    // Only the bytes from 256 on are compared, since the part before holds the type and creator,
    // which the other writer was not given.
    EXPECT_EQ(Bytes(file.begin() + 256, file.end()), Bytes(expected.begin() + 256, expected.end()));
    EXPECT_EQ(std::string(file.begin() + 82, file.begin() + 90), "TYPECREA");
}

TEST_F(ResourceManager, RewritingShorterStaysLongerMoves) {
    Layout l;
    std::string path = dir.file("a.rsrc");
    // The layout records where the builder put each record and the map, so that the checks below
    // can look at exact file positions.
    write_whole_file(path, build_resource_file(sample(), {}, &l));
    Bytes before = read_whole_file(path);
    int16_t ref = open(path);
    Handle h = GetResource(STR, 128);  // "alpha" at data offset 0
    set_bytes(h, counted("ab"));
    ChangedResource(h);
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    Bytes after = read_whole_file(path);
    // A record is a four-byte length and then the data. The old data was 6 bytes and the new is 3,
    // the length byte and "ab", so it fits in the old place.
    EXPECT_EQ(be32_at(after, l.records[0]), 3u);
    EXPECT_EQ(Bytes(after.begin() + l.records[0] + 4, after.begin() + l.records[0] + 7), counted("ab"));
    // Bytes 4 to 6 of the record now hold 2, 'a', 'b'. Bytes 7 to 9 still hold "pha" from "alpha",
    // past the new length, so no reader sees them.
    EXPECT_EQ(Bytes(after.begin() + l.records[0] + 7, after.begin() + l.records[0] + 10),
              Bytes(before.begin() + l.records[0] + 7, before.begin() + l.records[0] + 10))
        << "the bytes behind the new length stay";
    EXPECT_EQ(find_listed(contents_of(path), "STR ", 128)->data_offset, 0u);

    // These 30 bytes do not fit the old record of 6, so the resource needs a new one.
    set_bytes(h, bytes_of("a much longer text than before"));
    ChangedResource(h);
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    Bytes moved = read_whole_file(path);
    ResourceFileContents c = contents_of(path);
    const ListedResource* r = find_listed(c, "STR ", 128);
    // Data offsets count from file position 256, hence the subtraction. The new record takes the
    // place of the old map, and a new map is written behind it.
    EXPECT_EQ(r->data_offset, l.map - 256) << "where the map was";
    EXPECT_EQ(r->data, bytes_of("a much longer text than before"));
    EXPECT_EQ(moved.size(), c.map_offset + c.map_length) << "the file ends with the map";
    EXPECT_EQ(Bytes(moved.begin() + 256, moved.begin() + l.map), Bytes(after.begin() + 256, after.begin() + l.map))
        << "the old record stays behind as dead space";
    EXPECT_EQ(find_listed(c, "Load", 0)->data, bytes_of("(define x 1)"));
    // Opening again drops everything held in memory, so the last check reads the moved record
    // through the new map.
    CloseResFile(ref);
    ref = open(path);
    EXPECT_EQ(bytes_in(GetResource(STR, 128)), bytes_of("a much longer text than before"));
}

TEST_F(ResourceManager, RemovalAndCompaction) {
    std::string path = make_file("a.rsrc", sample());
    int16_t ref = open(path);
    // This is the only PICT in the file, so its type is left without resources.
    RmveResource(GetResource(PICT, 501));
    EXPECT_EQ(Count1Types(), 3) << "the type stays until compaction";
    ResType type;
    Get1IndType(&type, 2);
    EXPECT_EQ(type, PICT);
    EXPECT_EQ(Count1Resources(PICT), 0);
    // Writing back after a removal compacts the map: the empty type goes, and with it the removed
    // resource's name "boot". The map in memory is compacted as well, as the type count at the end
    // shows.
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    ResourceFileContents c = contents_of(path);
    EXPECT_EQ(c.types, (std::vector<std::string>{"STR ", "Load"}));
    // The literals are split because a hex escape takes in every hex digit that follows:
    // "\x05first" would read the 'f' as part of the number.
    EXPECT_EQ(std::string(c.name_list.begin(), c.name_list.end()), "\x05" "first" "\x05" "third");
    EXPECT_EQ(c.map_attributes, 0);
    EXPECT_EQ(Count1Types(), 2);
}

TEST_F(ResourceManager, ALongerNameIsAppendedAndTheOldOneStays) {
    std::string path = make_file("a.rsrc", sample());
    int16_t ref = open(path);
    Handle first = GetResource(STR, 128);
    // The new name has 19 characters against 5 for "first", so it cannot take the old one's place
    // and goes to the end of the name list, with length byte 0x13.
    SetResInfo(first, 128, counted("a longer first name").data());
    SetResInfo(GetResource(STR, 130), 131, counted("3rd").data());  // shorter: in place
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    ResourceFileContents c = contents_of(path);
    // "3rd" is written over "third" in place: length 3, then '3', 'r', 'd', and the last two
    // letters of the old name remain behind it. The name offsets of the other resources stay valid
    // because nothing moves.
    EXPECT_EQ(std::string(c.name_list.begin(), c.name_list.end()),
              "\x05" "first" "\x04" "boot" "\x03" "3rdrd" "\x13" "a longer first name")
        << "no compaction for a new name alone";
    EXPECT_EQ(find_listed(c, "STR ", 131)->name, "3rd");
    EXPECT_EQ(find_listed(c, "STR ", 128)->name, "a longer first name");
    // A null name takes the name away, and the resource then reports an empty one.
    SetResInfo(first, 128, nullptr);
    EXPECT_EQ(name_of(first), "");
}

TEST_F(ResourceManager, AReadOnlyMapIsNeverWritten) {
    std::string path = make_file("a.rsrc", sample());
    Bytes before = read_whole_file(path);
    int16_t ref = open(path);
    // Bit 0x0080 makes the map read-only from now on. Changes are still made in memory below, and
    // neither WriteResource nor the close may carry them to disk.
    SetResFileAttrs(ref, 0x0080);
    EXPECT_EQ(GetResFileAttrs(ref), 0x0080);
    Handle h = GetResource(STR, 128);
    set_bytes(h, bytes_of("changed"));
    ChangedResource(h);
    AddResource(handle_of(bytes_of("new")), STR, 1, nullptr);
    // Reports success although nothing is written; the byte comparison after the close is what
    // proves that the file was left alone.
    WriteResource(h);
    EXPECT_EQ(ResError(), noErr);
    CloseResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(read_whole_file(path), before);
    SetResFileAttrs(99, 0);
    EXPECT_EQ(ResError(), resFNotFound);
}

TEST_F(ResourceManager, WriteResourceKeepsTheFileWhole) {
    std::string path = make_file("a.rsrc", sample());
    int16_t ref = open(path);
    Handle h = GetResource(STR, 129);
    WriteResource(h);  // unchanged: nothing to write
    EXPECT_EQ(ResError(), noErr);
    // Too long for the old record, so this single write has to move the resource and still leave a
    // file that can be parsed, without waiting for UpdateResFile.
    set_bytes(h, bytes_of("grown well beyond its record"));
    ChangedResource(h);
    WriteResource(h);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(GetResAttrs(h) & 0x02, 0) << "written";
    EXPECT_TRUE(GetResFileAttrs(ref) & 0x20) << "the map is still to be written back";
    ResourceFileContents c = contents_of(path);  // readable at once
    EXPECT_EQ(find_listed(c, "STR ", 129)->data, bytes_of("grown well beyond its record"));
    // Writes the same resource again while the map is still marked as changed, so the second write
    // has to build on the state the first one left.
    set_bytes(h, bytes_of("short"));
    ChangedResource(h);
    WriteResource(h);
    EXPECT_EQ(find_listed(contents_of(path), "STR ", 129)->data, bytes_of("short"));
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(find_listed(contents_of(path), "STR ", 129)->data, bytes_of("short"));
}

TEST_F(ResourceManager, AReleasedChangedResourceKeepsItsRecord) {
    std::string path = make_file("a.rsrc", sample());
    int16_t ref = open(path);
    Handle h = GetResource(PICT, 501);
    ChangedResource(h);
    // Releasing drops the data in memory while the entry is marked as changed. The close then has
    // nothing to write for it and must keep the old record, not store an empty one.
    ReleaseResource(h);
    CloseResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(find_listed(contents_of(path), "PICT", 501)->data, Bytes(40, 7));
}

namespace {

// Takes the place of the call that moves the end of the file and fails as a full disk would. The
// error code has to be set before returning, because the manager's dskFulErr is derived from it.
bool refusing_set_end(void*) {
    SetLastError(ERROR_DISK_FULL);
    return false;
}

// The same changes every time: one record grows, one shrinks, one is
// added with a name, one removed, one renamed.
void make_changes() {
    // Works on the current file, so it must be called right after a fresh sample file is opened.
    // The tests compare whole files, which needs the same changes in the same order on each run.
    Handle grow = GetResource(STR, 128);
    set_bytes(grow, Bytes(300, 'g'));
    ChangedResource(grow);
    Handle shrink = GetResource(PICT, 501);
    set_bytes(shrink, Bytes(3, 's'));
    ChangedResource(shrink);
    AddResource(handle_of(bytes_of("added")), make_res_type("NEW "), 1, counted("newcomer").data());
    RmveResource(GetResource(STR, 129));
    SetResInfo(GetResource(STR, 130), 130, counted("renamed third").data());
}

}  // namespace

TEST_F(ResourceManager, AFailedWriteBackLeavesTheOldFileAndTheChanges) {
    std::string path = dir.file("a.rsrc");
    const Bytes original = build_resource_file(sample());
    write_whole_file(path, original);
    int16_t ref = open(path);
    // A first run without failures produces the bytes that every later successful write-back must
    // match exactly.
    make_changes();
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(ref);
    const Bytes changed = read_whole_file(path);
    ASSERT_NE(changed, original);

    // From here on, writes go through counting_write, which makes the write numbered fail_at fail;
    // -1 lets all of them pass.
    WriteSeam guard(seam::file_write, counting_write);
    int failures = 0;
    // Fails the first write, then the second, and so on, starting from a fresh file each time. The
    // loop ends when fail_at is past the last write and the update succeeds; with four writes,
    // rounds 0 to 3 fail and round 4 ends it.
    for (fail_at = 0;; ++fail_at) {
        write_whole_file(path, original);
        ref = open(path);
        ASSERT_GT(ref, 0);
        make_changes();
        // Counting starts here, so that number 0 is the first write of the update itself.
        writes_seen = 0;
        UpdateResFile(ref);
        if (ResError() == noErr) {
            EXPECT_EQ(read_whole_file(path), changed);
            CloseResFile(ref);
            break;
        }
        ++failures;
        EXPECT_EQ(ResError(), dskFulErr);
        EXPECT_EQ(read_whole_file(path), original) << "failing write " << fail_at;
        EXPECT_TRUE(GetResFileAttrs(ref) & 0x20) << "the changes stay marked";
        // fail_at is also the loop counter. It is kept aside while failures are turned off for the
        // second attempt, and put back so that the loop goes on from the same place.
        int saved = fail_at;
        fail_at = -1;
        // The changes are not made again: the second attempt has only what the manager kept after
        // the failure.
        UpdateResFile(ref);
        EXPECT_EQ(ResError(), noErr);
        EXPECT_EQ(read_whole_file(path), changed) << "a later write-back succeeds after failing write " << saved;
        fail_at = saved;
        CloseResFile(ref);
    }
    // Without this lower bound the test would also pass if the seam were never reached and the
    // first round succeeded at once.
    EXPECT_GE(failures, 4) << "records, header and map were each made to fail";
    fail_at = -1;

    // A disk too full to grow the file: nothing is overwritten.
    write_whole_file(path, original);
    ref = open(path);
    make_changes();
    {
        // The refusal lasts for this block only; the guard puts the real function back at its end.
        seam::SeamGuard<bool (*)(void*)> full(seam::file_set_end, refusing_set_end);
        UpdateResFile(ref);
        EXPECT_EQ(ResError(), dskFulErr);
        EXPECT_EQ(read_whole_file(path), original);
        // Closing still closes; the file keeps its old contents.
        CloseResFile(ref);
        // The error is passed on to the caller although the file has been closed, which the lookup
        // after the block confirms.
        EXPECT_EQ(ResError(), dskFulErr);
    }
    EXPECT_EQ(find_open_res_file(path.c_str()), -1);
    EXPECT_EQ(read_whole_file(path), original);
}

TEST_F(ResourceManager, TheLimitsOfTheNameListAndTheReferenceLists) {
    std::string path = dir.file("names.rsrc");
    CreateResFile(path.c_str(), 0, 0);
    int16_t ref = open(path);
    // 255 names of 255 bytes (256 with the length byte) fill 65,280 bytes.
    std::string long_name(255, 'n');
    for (int16_t i = 0; i < 255; ++i) {
        AddResource(NewHandle(0), STR, i, counted(long_name).data());
        ASSERT_EQ(ResError(), noErr) << i;
    }
    // 254 characters and the length byte make 255, and 65,280 + 255 = 65,535, the most the name
    // list may hold.
    AddResource(NewHandle(0), STR, 300, counted(std::string(254, 'x')).data());  // exactly 65,535
    ASSERT_EQ(ResError(), noErr);
    // Even a name of one letter needs two bytes now. The refused handle must not be left half
    // added, so it has no home file and the count stays at 256.
    Handle refused = NewHandle(0);
    AddResource(refused, STR, 301, counted("y").data());
    EXPECT_EQ(ResError(), addResFailed);
    EXPECT_EQ(HomeResFile(refused), -1);
    EXPECT_EQ(Count1Resources(STR), 256);
    Handle unnamed = NewHandle(0);
    // Without a name the resource takes no room in the name list, so the same id is accepted.
    AddResource(unnamed, STR, 301, nullptr);
    EXPECT_EQ(ResError(), noErr);
    Handle renamed = GetResource(STR, 300);
    // 255 characters do not fit over the 254 in place, so the name would have to be appended to a
    // full list. The rename fails and the old name stays.
    SetResInfo(renamed, 300, counted(std::string(255, 'z')).data());
    EXPECT_EQ(ResError(), memFullErr) << "the longer name has no room";
    EXPECT_EQ(name_of(renamed), std::string(254, 'x'));
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    ResourceFileContents c = contents_of(path);
    EXPECT_EQ(c.name_list.size(), 65535u);
    // 256 named resources and the one without a name.
    EXPECT_EQ(c.resources.size(), 257u);
    CloseResFile(ref);

    // Reference lists end at offset 65,535 of the map: 5,458 references of
    // one type (38 + 12 x 5,458 = 65,534), and not one more.
    path = dir.file("references.rsrc");
    CreateResFile(path.c_str(), 0, 0);
    ref = open(path);
    // Ids 0 to 5,457 of a single type, all without names and data, so that the reference list is
    // what fills the map.
    for (int i = 0; i < 5458; ++i) {
        AddResource(NewHandle(0), LOAD, static_cast<int16_t>(i), nullptr);
        ASSERT_EQ(ResError(), noErr) << i;
    }
    AddResource(NewHandle(0), LOAD, 9999, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    // The 20 bytes are 12 for the reference and 8 for the new entry in the type list.
    AddResource(NewHandle(0), PICT, 1, nullptr);
    EXPECT_EQ(ResError(), addResFailed) << "a new type needs 20 bytes";
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    c = contents_of(path);
    // The name list starts where the references end, so its offset shows that the map is filled to
    // 65,534.
    EXPECT_EQ(c.name_list_offset, 65534u);
    EXPECT_EQ(c.resources.size(), 5458u);
}

TEST_F(ResourceManager, TheLimitOfDataOffsets) {
    std::string path = dir.file("big.rsrc");
    CreateResFile(path.c_str(), 0, 0);
    int16_t ref = open(path);
    // The first record fills the data area to 0xFFFFFE, the last offset a
    // record may start at.
    AddResource(NewHandle(0xFFFFFE - 4), LOAD, 0, nullptr);
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    // This record starts exactly at 0xFFFFFE and is 8 bytes long, 4 for its length and 4 for
    // "last". Only the start of a record is limited, not its end.
    AddResource(handle_of(bytes_of("last")), LOAD, 1, nullptr);
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    const Bytes before = read_whole_file(path);
    Handle beyond = handle_of(bytes_of("beyond"));
    // Would have to start at 0xFFFFFE + 8 = 0x1000006, past the last possible offset.
    AddResource(beyond, LOAD, 2, nullptr);
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), dskFulErr);
    EXPECT_EQ(read_whole_file(path), before) << "refused before anything was written";
    EXPECT_TRUE(GetResAttrs(beyond) & 0x02);
    // The resource that cannot be written would make the close fail as well. Taking it out lets
    // the close succeed and gives the handle back to the test, which disposes of it at the end.
    RmveResource(beyond);
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    ResourceFileContents c = contents_of(path);
    EXPECT_EQ(find_listed(c, "Load", 1)->data_offset, 0xFFFFFEu);
    EXPECT_EQ(find_listed(c, "Load", 1)->data, bytes_of("last"));
    DisposeHandle(beyond);
}

TEST_F(ResourceManager, ProbesAndTheChainHead) {
    int16_t a = open(make_file("a.rsrc", sample()));
    int16_t b = open(make_file("b.rsrc", sample()));
    std::string c = make_file("c.rsrc", sample());
    write_whole_file(dir.file("plain.txt"), bytes_of("not a resource file"));
    // Makes the older file current although b heads the chain, so that the effect of the probe on
    // the current file can be seen.
    UseResFile(a);
    // The probe opens c and closes it again. c was the current file while open, so closing it
    // makes the file opened before it current, which is b and not a.
    EXPECT_TRUE(res_file_exists(c.c_str()));
    EXPECT_EQ(find_open_res_file(c.c_str()), -1) << "probed and closed again";
    EXPECT_EQ(CurResFile(), b) << "the file that headed the chain is current after a probe";
    EXPECT_TRUE(res_file_exists(dir.file("a.rsrc").c_str()));
    // Existing on disk is not enough: the file must also open as a resource file.
    EXPECT_FALSE(res_file_exists(dir.file("plain.txt").c_str()));
    EXPECT_FALSE(res_file_exists(dir.file("missing.rsrc").c_str()));
}

TEST_F(ResourceManager, ClosingEverythingWritesEveryFileBack) {
    std::string a = make_file("a.rsrc", sample());
    std::string b = make_file("b.rsrc", sample());
    open(a);
    // The file just opened is current, so each add goes to the file opened on the line before it.
    AddResource(handle_of(bytes_of("in a")), LOAD, 7, nullptr);
    open(b);
    AddResource(handle_of(bytes_of("in b")), LOAD, 7, nullptr);
    // a is no longer the current file here, so its change is written only if the close goes
    // through all open files.
    close_all_res_files();
    EXPECT_EQ(CurResFile(), 0);
    EXPECT_EQ(find_listed(contents_of(a), "Load", 7)->data, bytes_of("in a"));
    EXPECT_EQ(find_listed(contents_of(b), "Load", 7)->data, bytes_of("in b"));
}

TEST_F(ResourceManager, AtMost256FilesAreOpen) {
    const Bytes file = build_resource_file({{"STR ", 1, "", 0, counted("x"), false}});
    // Writes 257 files, f0 to f256, one more than can be open at a time.
    for (int i = 0; i <= 256; ++i) write_whole_file(dir.file("f" + std::to_string(i) + ".rsrc"), file);
    for (int i = 0; i < 256; ++i) ASSERT_GT(open(dir.file("f" + std::to_string(i) + ".rsrc")), 0) << i;
    EXPECT_EQ(open(dir.file("f256.rsrc")), -1);
    EXPECT_EQ(ResError(), bdNamErr);
    // Windows refuses to delete a file that is open without delete sharing, so a handle left
    // behind by the refused open would show up here.
    EXPECT_TRUE(DeleteFileA(dir.file("f256.rsrc").c_str())) << "the refused file is closed again";
}
