// ~i of format: STR and STR# resources of a resource file the test builds,
// read through the resource manager, installed here as the program installs
// it.
#include "library/format.h"
#include "system/resource_manager.h"
#include "tests/support/library_test.h"
#include "tests/support/resource_writer.h"
#include "tests/support/scratch_dir.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// The Pascal form is one length byte and then the characters, so "one" becomes 3, 'o', 'n', 'e'.
// That byte limits the text to 255 characters.
Bytes counted(const std::string& text) {
    std::string bytes = static_cast<char>(text.size()) + text;
    return Bytes(bytes.begin(), bytes.end());
}

class ResourceStrings : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        format_resources = {GetString, GetIndString};
        // A STR# body starts with its string count as a big-endian 16-bit word, here 2, and the
        // counted strings follow with no gaps.
        Bytes list{0, 2};
        for (const char* s : {"one", "two"}) {
            Bytes c = counted(s);
            list.insert(list.end(), c.begin(), c.end());
        }
        // STR 130 claims 200 characters and holds 3.
        std::vector<TestResource> resources = {
            {"STR ", 128, "", 0, counted("hello")},
            {"STR#", 129, "", 0, list},
            {"STR ", 130, "", 0, Bytes{200, 'a', 'b', 'c'}},
        };
        std::string path = dir.file("strings.rsrc");
        write_whole_file(path, build_resource_file(resources));
        refnum = OpenResFile(c_string_to_pascal(path.c_str()));
        ASSERT_GT(refnum, 0);
    }
    void TearDown() override {
        close_all_res_files();
        format_resources = saved_resources;
        LibraryTest::TearDown();
    }
    // Read while the fixture is constructed, before SetUp installs the resource manager's
    // functions, so TearDown has the earlier ones to put back.
    tolvar::FormatResources saved_resources = format_resources;
    template <typename... A> std::string format(const char* control, A... args) {
        return string_chars(call("format", t_object, str(control), static_cast<Value>(args)...));
    }
    ScratchDir dir;
    int16_t refnum = 0;
};

// ~:i takes a list ID and an index that counts from 1; index 3 of the two-string list prints
// nothing. A width of 7 pads hello with two characters, on the left with @ and on the right
// without it.
TEST_F(ResourceStrings, StringsAndIndexedStrings) {
    EXPECT_EQ(format("~i|~:i|~:i|~:i|~7@i|~7,,,'.i", num(128), num(129), num(1), num(129), num(2), num(129),
                     num(3), num(128), num(128)),
              "hello|one|two||  hello|hello..");
    EXPECT_EQ(format("[~i]", num(130)), "[abc]");
    EXPECT_EQ(format("[~:i]", num(131), num(1)), "[]");
}

// A missing STR raises an error, unlike the missing STR# above, which prints as empty text. When
// ~:i has no index argument left, the error carries nil.
TEST_F(ResourceStrings, AMissingStringResourceFailsTheLock) {
    expect_error(ERR_EMPTY_HANDLE, [this] { format("~i", num(131)); });
    expect_error(ERR_TYPE, nil, [this] { format("~:i", num(129)); });
}

}  // namespace
