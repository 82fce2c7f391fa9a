// The resource file layout: the empty file, the acceptance of headers and
// maps, files damaged in every way the map can be, and files made by
// Macintosh tools.
#include <windows.h>

#include <cstring>
#include <functional>

#include "core/handles.h"
#include "library/character_sets.h"
#include "system/mac_errors.h"
#include "system/resource_format.h"
#include "system/resource_manager.h"
#include "tests/support/resource_writer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// TearDown closes the resource files before the base class takes down its part, and dir, a member,
// is destroyed only after TearDown, when no test file is open any more.
class ResourceFiles : public ZonesTest {
protected:
    void TearDown() override {
        close_all_res_files();
        ZonesTest::TearDown();
    }
    // Gives the reference number, or -1 on failure with the reason in ResError.
    int16_t open(const std::string& path) { return OpenResFile(c_string_to_pascal(path.c_str())); }
    ScratchDir dir;
};

}  // namespace

// A header area of 256 bytes and a map of 30 with no types in it: 256 + 30 = 286.
TEST(ResourceFormat, AnEmptyFileIsExactly286Bytes) {
    uint8_t made[286];
    build_empty_resource_file(made, "C:\\DOCS\\Notes.rsrc", make_res_type("TYPE"), make_res_type("CREA"));
    Bytes expected(286, 0);
    // The map begins with a copy of the header, so the same fields are expected at 0 and at 256:
    // data offset 256, map offset 256, map length 30. The data length at +8 stays 0, which is why
    // data and map start at the same place.
    for (uint32_t at : {0u, 256u}) {
        put_be32(expected, at, 256);
        put_be32(expected, at + 4, 256);
        put_be32(expected, at + 12, 30);
    }
    // Only the part after the last backslash is stored, as a length byte and its characters.
    expected[48] = 10;
    std::memcpy(&expected[49], "Notes.rsrc", 10);
    // The name field ends at byte 80 (49 + 32 - 1), byte 81 stays 0, and type and creator follow
    // from 82.
    std::memcpy(&expected[82], "TYPECREA", 8);
    // The type list starts 28 bytes into the map and holds nothing but its 2-byte count, so the
    // name list starts at 30, the end of the map.
    put_be16(expected, 256 + 24, 28);
    put_be16(expected, 256 + 26, 30);
    // Counts are stored less one, so no types at all is -1, or 0xFFFF.
    put_be16(expected, 256 + 28, 0xFFFF);
    EXPECT_EQ(Bytes(made, made + 286), expected);

    // The name field holds 32 bytes; a path without backslash is all name.
    build_empty_resource_file(made, "a-name-much-longer-than-thirty-two-bytes.rsrc", 0, 0);
    // The length byte must state the shortened length, not that of the whole name, or a reader
    // would run into the fields behind it.
    EXPECT_EQ(made[48], 32);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(made) + 49, 32), "a-name-much-longer-than-thirty-t");
    // The byte between the name and the type stays clear even when the name fills its field.
    EXPECT_EQ(made[81], 0);
}

TEST(ResourceFormat, HeaderAcceptance) {
    Bytes good = build_resource_file(sample_resources());
    uint32_t size = static_cast<uint32_t>(good.size());
    EXPECT_EQ(check_resource_header(good.data(), size), noErr);
    // Each case breaks one rule of an otherwise good header. size_change alters only the size
    // passed to the check, not the bytes: with 1 the file seems to go on after the map, which must
    // be its end. The two lengths are refused as signed numbers: 0xFFFFFFF0 is -16.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        uint32_t size_change;
    } cases[] = {
        {"byte 128 not 0", [](Bytes& b) { b[128] = 2; }, 0},
        {"data offset not 256", [](Bytes& b) { put_be32(b, 0, 260); }, 0},
        {"map offset below 256", [](Bytes& b) { put_be32(b, 4, 200); }, 0},
        {"negative data length", [](Bytes& b) { put_be32(b, 8, 0x80000000u); }, 0},
        {"negative map length", [](Bytes& b) { put_be32(b, 12, 0xFFFFFFF0u); }, 0},
        {"data running into the map", [](Bytes& b) { put_be32(b, 8, be32_at(b, 8) + 1); }, 0},
        {"a byte behind the map", [](Bytes&) {}, 1},
        {"map outside the file", [](Bytes& b) { put_be32(b, 4, be32_at(b, 4) + 1000); }, 0},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so that no damage carries over into the next case.
        Bytes b = good;
        c.damage(b);
        EXPECT_EQ(check_resource_header(b.data(), size + c.size_change), bdNamErr) << c.what;
    }
}

// Every damage is refused with its code; nothing stays open (the file can
// be deleted at once) and the chain is as it was.
TEST_F(ResourceFiles, DamagedFilesAreRefused) {
    // Filled in by the builder with the file offsets of the map, type entries, references and data
    // records, so the cases can aim at single fields.
    Layout l;
    const Bytes good = build_resource_file(sample_resources(), {}, &l);
    uint32_t names = l.name_list - l.map;  // name-list offset
    // Makes a damage that writes a 16-bit big-endian value at an offset counted from the start of
    // the map. The inner lambda copies its arguments because it runs long after map16 has
    // returned.
    auto map16 = [&](uint32_t at, uint16_t v) { return [=](Bytes& b) { put_be16(b, l.map + at, v); }; };
    // The code tells how far opening got: ioErr for a header that cannot be read or whose copy in
    // the map differs, bdNamErr for a header that fails its check, mapReadErr for faults in the
    // map or the data records. In a type entry the count less one is at +4 and the offset of its
    // references at +6; a reference takes 12 bytes, so adding 12 moves the second list one
    // reference into the first.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        int16_t error;
    } cases[] = {
        {"truncated header", [](Bytes& b) { b.resize(100); }, ioErr},
        {"byte 128 is 2", [](Bytes& b) { b[128] = 2; }, bdNamErr},
        {"a trailing byte", [](Bytes& b) { b.push_back(0); }, bdNamErr},
        {"map outside the file", [](Bytes& b) { put_be32(b, 4, be32_at(b, 4) + 64); }, bdNamErr},
        {"header copy differs", [&](Bytes& b) { put_be32(b, l.map + 8, 12); }, ioErr},
        {"map shorter than its fields",
         [&](Bytes& b) {
             // The file must shrink along with the map, and both header and copy must say 20.
             // Otherwise the trailing bytes or the differing copy would be refused first, with
             // another code.
             b.resize(l.map + 20);
             for (uint32_t at : {0u, l.map}) put_be32(b, at + 12, 20);
         },
         mapReadErr},
        {"type list not at 28", map16(24, 30), mapReadErr},
        {"name list past the map", map16(26, static_cast<uint16_t>(be32_at(good, 12) + 1)), mapReadErr},
        {"name list inside the type list", map16(26, 40), mapReadErr},
        {"more types than the map holds", map16(28, 200), mapReadErr},
        {"type count below none", map16(28, 0xFFFE), mapReadErr},
        {"a count larger than the map", [&](Bytes& b) { put_be16(b, l.type_entries[0] + 4, 4000); }, mapReadErr},
        {"a count below none", [&](Bytes& b) { put_be16(b, l.type_entries[0] + 4, 0xFFFD); }, mapReadErr},
        {"reference list inside the type list", [&](Bytes& b) { put_be16(b, l.type_entries[1] + 6, 4); }, mapReadErr},
        {"reference lists overlapping",
         [&](Bytes& b) { put_be16(b, l.type_entries[1] + 6, be16_at(b, l.type_entries[0] + 6) + 12); }, mapReadErr},
        {"a name offset past the name list", [&](Bytes& b) { put_be16(b, l.references[0] + 2, 500); }, mapReadErr},
        {"a name running past the map",
         [&](Bytes& b) { b[l.name_list + be16_at(b, l.references[3] + 2)] = 200; }, mapReadErr},
        {"a data offset past the data area", [&](Bytes& b) { put_be16(b, l.references[2] + 6, 0x7FFF); },
         mapReadErr},
        {"a record running past the data area", [&](Bytes& b) { put_be32(b, l.records[3], 5000); }, mapReadErr},
        {"overlapping data",
         [&](Bytes& b) { put_be32(b, l.references[1] + 4, be32_at(b, l.references[0] + 4) + 2); }, mapReadErr},
        {"two references to one record",
         [&](Bytes& b) { put_be32(b, l.references[1] + 4, be32_at(b, l.references[0] + 4)); }, mapReadErr},
    };
    (void)names;
    // A refused file must not become the current one, so each failed open is compared with the
    // state from before the loop.
    int16_t before = CurResFile();
    for (const Case& c : cases) {
        Bytes b = good;
        c.damage(b);
        // Every case uses the same name, so a file that stayed open would also get in the way of
        // the next one.
        std::string path = dir.file("damaged.rsrc");
        write_whole_file(path, b);
        EXPECT_EQ(open(path), -1) << c.what;
        // Asked right after the open, since a later Resource Manager call may set the error anew.
        EXPECT_EQ(ResError(), c.error) << c.what;
        EXPECT_EQ(CurResFile(), before) << c.what;
        EXPECT_TRUE(DeleteFileA(path.c_str())) << c.what << ": the file was left open";
    }
    // The counter-check: the same bytes without damage open, so the refusals above come from the
    // damage and not from the sample.
    std::string path = dir.file("good.rsrc");
    write_whole_file(path, good);
    EXPECT_GT(open(path), 0) << "the undamaged file opens";
    EXPECT_EQ(Count1Resources(make_res_type("STR ")), 3);
}

TEST_F(ResourceFiles, ABlankHeaderCopyIsFilledIn) {
    BuildOptions options;
    // A copy that differs from the header is refused with ioErr, but one left blank is accepted.
    options.blank_header_copy = true;
    std::string path = dir.file("blank.rsrc");
    write_whole_file(path, build_resource_file(sample_resources(), options));
    int16_t ref = open(path);
    ASSERT_GT(ref, 0) << ResError();
    Handle extra = NewHandle(3);
    // Adding a resource changes the map, so closing has to write it back, and with it the header
    // copy. From here on the handle belongs to the file.
    AddResource(extra, make_res_type("NEW "), 1, counted("n").data());
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    ResourceFileContents file;
    // The reader returns a description of what is wrong, so an empty string means the written file
    // is well formed.
    EXPECT_EQ(read_resource_file(read_whole_file(path), file), "") << "the header survives the write-back";
    // The four sample resources and the one added.
    EXPECT_EQ(file.resources.size(), 5u);
}

// Files written by Macintosh software, with what their README says.
TEST_F(ResourceFiles, FilesMadeByMacintoshTools) {
    std::string source = shared_test_file("resource-files/testfile.rsrc");
    if (source.empty()) GTEST_SKIP() << "no shared test data";
    // The tests work on copies because one of them is rewritten below. CopyFileA carries the
    // attributes over, so they are reset in case the shared file is read-only.
    auto copy = [&](const char* name) {
        std::string to = dir.file(name);
        CopyFileA(shared_test_file(std::string("resource-files/") + name).c_str(), to.c_str(), FALSE);
        SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
        return to;
    };
    // The lock lasts until the string has been built from the bytes, then ends with the lambda's
    // scope.
    auto text_of = [](Handle h) {
        HandleLock lock(h);
        return std::string(reinterpret_cast<char*>(lock.bytes()), static_cast<size_t>(GetHandleSize(h)));
    };

    int16_t empty = open(copy("empty.rsrc"));
    ASSERT_GT(empty, 0) << ResError();
    EXPECT_EQ(Count1Types(), 0);
    EXPECT_EQ(GetResFileAttrs(empty), 0);

    // ResEdit keeps application data from byte 128 on, where a record
    // database keeps its version: such a file is no resource file here.
    std::string test_path = copy("testfile.rsrc");
    EXPECT_EQ(open(test_path), -1);
    EXPECT_EQ(ResError(), bdNamErr);
    Bytes cleared = read_whole_file(test_path);
    ASSERT_EQ(cleared.size(), 558u);
    EXPECT_EQ(std::string(cleared.begin() + 128, cleared.begin() + 150), "This is the applicatio");
    // Clears bytes 128 to 255 and nothing else. That the file now opens shows that this area alone
    // was the reason for the refusal.
    std::fill(cleared.begin() + 128, cleared.begin() + 256, 0);
    write_whole_file(test_path, cleared);
    int16_t test = open(test_path);
    ASSERT_GT(test, 0) << ResError();
    EXPECT_EQ(GetResFileAttrs(test), 0x0180);
    EXPECT_EQ(Count1Types(), 1);
    ResType type;
    Get1IndType(&type, 1);
    EXPECT_EQ(type, make_res_type("STR "));
    struct Expected {
        int16_t id;
        const char* name;
        uint8_t attributes;
        const char* text;
    } strings[] = {{128, "", 0, "The String, without name or attributes"},
                   {129, "The Name", 0, "The String, with name and no attributes"},
                   {130, "", 0x0C, "The String, without name but with attributes"},
                   {131, "The Name with Attributes", 0x40, "The String, with both name and attributes"}};
    ASSERT_EQ(Count1Resources(type), 4);
    for (const Expected& e : strings) {
        Handle h = Get1Resource(type, e.id);
        ASSERT_NE(h, 0u) << e.id;
        // The resource data is itself a Pascal string, so a length byte comes before the text: 38
        // for the first one.
        EXPECT_EQ(text_of(h), std::string(1, static_cast<char>(std::strlen(e.text))) + e.text);
        EXPECT_EQ(GetResAttrs(h), e.attributes);
        // Room for the length byte and the longest name of 255 characters; GetResInfo fills it
        // without being told its size.
        uint8_t name[256];
        int16_t id;
        GetResInfo(h, &id, &type, name);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name) + 1, name[0]), e.name);
        EXPECT_EQ(HomeResFile(h), test);
    }
    EXPECT_NE(GetNamedResource(type, counted("The Name").data()), 0u);
    EXPECT_EQ(GetNamedResource(type, counted("the name").data()), 0u) << "names match exactly";
    CloseResFile(test);
    EXPECT_EQ(ResError(), noErr) << "a read-only map is not written";

    int16_t clip = open(copy("unicode.textClipping.rsrc"));
    ASSERT_GT(clip, 0) << ResError();
    // The order in which the types stand in the map, which Get1IndType follows, counting from 1.
    const char* order[] = {"utxt", "utf8", "TEXT", "drag"};
    ASSERT_EQ(Count1Types(), 4);
    for (int16_t i = 1; i <= 4; ++i) {
        Get1IndType(&type, i);
        // make_res_type takes an array of five characters, four and the zero, but the table holds
        // plain pointers. The cast is valid as each literal has exactly that length.
        EXPECT_EQ(type, make_res_type(reinterpret_cast<const char(&)[5]>(*order[i - 1]))) << i;
    }
    EXPECT_EQ(text_of(Get1Resource(make_res_type("TEXT"), 256)),
              "Here is some text, including \x86\x96\x95\x8D\xBF\xB6\x8E!");
    EXPECT_EQ(text_of(Get1Resource(make_res_type("utf8"), 256)),
              "Here is some text, including \xC3\x9C\xC3\xB1\xC3\xAF\xC3\xA7\xC3\xB8\xE2\x88\x82\xC3\xA9!");
    std::string utf16 = text_of(Get1Resource(make_res_type("utxt"), 256));
    // 29 plain characters, seven accented or special ones and the exclamation mark make 37, at two
    // bytes each.
    ASSERT_EQ(utf16.size(), 2 * 37u);
    // The high byte comes first, so each ASCII letter follows a zero byte. The length 4 is given
    // because the zeros would otherwise end the string at once.
    EXPECT_EQ(utf16.substr(0, 4), std::string("\0H\0e", 4));
    EXPECT_EQ(SizeResource(Get1Resource(make_res_type("drag"), 128)), 64);
}

// The clipping's Mac Roman text, converted, is its UTF-8 twin in
// Windows-1252, but for the one character Windows lacks (the partial sign).
TEST_F(ResourceFiles, ClippingTextAgainstItsUtf8Twin) {
    std::string source = shared_test_file("resource-files/unicode.textClipping.rsrc");
    if (source.empty()) GTEST_SKIP() << "no shared test data";
    std::string copy = dir.file("clip.rsrc");
    write_whole_file(copy, read_whole_file(source));
    ASSERT_GT(open(copy), 0) << ResError();
    auto bytes_of_resource = [](const char (&type)[5]) {
        Handle h = Get1Resource(make_res_type(type), 256);
        HandleLock lock(h);
        return std::string(reinterpret_cast<char*>(lock.bytes()), static_cast<size_t>(GetHandleSize(h)));
    };
    std::string mac = bytes_of_resource("TEXT");
    std::string utf8 = bytes_of_resource("utf8");

    // One UTF-16 unit per UTF-8 byte is always enough room. Here 45 bytes give 37 units, and the
    // string is cut to the number returned.
    std::wstring wide(utf8.size(), L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(n));
    // One unit per Mac Roman byte, so the same index means the same character in both strings; the
    // loop below depends on it.
    ASSERT_EQ(wide.size(), mac.size());

    // The translation works in place, so the original is kept to compare with.
    std::string converted = mac;
    // Returns the first byte it found no equivalent for, and goes on converting the rest: the
    // accented letter behind it is checked below as well.
    int32_t first = translate_bytes(reinterpret_cast<uint8_t*>(converted.data()), static_cast<uint32_t>(converted.size()),
                                    false, mac_to_windows_table);
    EXPECT_EQ(first, 0xB6) << "the partial sign has no Windows equivalent";
    for (size_t i = 0; i < wide.size(); ++i) {
        char windows = 0;
        BOOL lossy = FALSE;
        // Without WC_NO_BEST_FIT_CHARS Windows may put a similar-looking character in place of a
        // missing one, and lossy could stay false for the partial sign.
        WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &wide[i], 1, &windows, 1, nullptr, &lossy);
        if (wide[i] == 0x2202) {
            EXPECT_TRUE(lossy);
            // A byte without an equivalent keeps its Mac Roman value, here 0xB6, and is not
            // replaced by a question mark.
            EXPECT_EQ(converted[i], mac[i]) << "left as it was";
        } else {
            EXPECT_EQ(static_cast<uint8_t>(converted[i]), static_cast<uint8_t>(windows)) << i;
        }
    }
}
