// Pathnames to native paths and back, their parts, and the directory
// primitives.
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "core/boot.h"
#include "core/registration.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "system/pathnames.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

class Pathnames : public ZonesTest {
protected:
    void SetUp() override {
        ZonesTest::SetUp();
        boot_test_layers();
    }
};

Value str(const char* text) { return make_string_from_c(text); }

// A list of the values, in order.
Value list_of(std::initializer_list<Value> items) {
    // cons adds at the front, so the items are taken from last to first to come out in the order
    // written.
    Value list = nil;
    for (auto it = items.end(); it != items.begin();) list = cons(*--it, list);
    return list;
}

Value strings(std::initializer_list<const char*> texts) {
    Value list = nil;
    for (auto it = texts.end(); it != texts.begin();) {
        Value s = str(*--it);
        list = cons(s, list);
    }
    return list;
}

// The strings of a flat list, joined by "|", for comparisons.
std::string joined(Value list) {
    std::string out;
    for (bool first = true; is_pair(list); list = cdr(list), first = false) {
        if (!first) out += "|";
        Value e = car(list);
        // A nested list appears in parentheses, nil as () and anything else as ?. So ("C:"
        // ("WINDOWS") "WIN.INI") reads C:|(WINDOWS)|WIN.INI, and a wrong element type shows up in
        // the comparison.
        out += is_string(e) ? string_chars(e) : is_pair(e) || e == nil ? "(" + joined(e) + ")" : "?";
    }
    return out;
}

std::string os_path(Value pathname) { return pathname_to_os_path(pathname); }

Value primitive(const char* name) { return symbol_global_value(find_symbol(name)); }

}  // namespace

// Components are joined by backslashes, and one final backslash is dropped unless it belongs to a
// drive root. So ("" "") builds two backslashes and keeps one, while ("C:" "") stays C:\.
TEST_F(Pathnames, ToNativePaths) {
    EXPECT_EQ(os_path(strings({"C:", "A", "B.TXT"})), "C:\\A\\B.TXT");
    EXPECT_EQ(os_path(str("C:\\")), "C:\\");
    EXPECT_EQ(os_path(str("C:\\A\\")), "C:\\A");
    // An empty first component is preceded by a backslash like every later
    // one, which is what keeps \\SRV\SHARE whole.
    EXPECT_EQ(os_path(strings({"", "DIR"})), "\\\\DIR");
    EXPECT_EQ(os_path(strings({"", ""})), "\\") << "the final backslash goes";
    EXPECT_EQ(os_path(strings({"C:", ""})), "C:\\");
    EXPECT_EQ(os_path(strings({"", "SRV", "SHARE"})), "\\\\SRV\\SHARE");
    EXPECT_EQ(os_path(nil), "");
    // nil adds nothing, not even a backslash, unlike the empty string, which counts as a
    // component.
    EXPECT_EQ(os_path(list_of({nil, str("A"), nil, str("B")})), "A\\B");
    Value nested = list_of({str("C:"), list_of({str("A"), list_of({str("B")})}), str("F")});
    EXPECT_EQ(os_path(nested), "C:\\A\\B\\F") << "nested lists flatten in order";
    // A symbol stands for its value, whose components are spliced in where the symbol was.
    Value symbol = define_global("test-dir", strings({"C:", "DATA"}));
    EXPECT_EQ(os_path(list_of({symbol, str("X.TXT")})), "C:\\DATA\\X.TXT");

    // The other form of the result is a length byte followed by the characters, here 4 and C:\A.
    uint8_t* counted = pathname_to_os_string(strings({"C:", "A"}));
    EXPECT_EQ(counted[0], 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(counted) + 1, 4), "C:\\A");
}

TEST_F(Pathnames, BadPathnamesRaiseAndNeverOverrun) {
    Value unbound = define_global("unbound-dir", no_value);
    expect_error(ERR_UNBOUND, unbound, [&] { pathname_to_os_path(list_of({unbound, str("X")})); });
    // A symbol is followed one step only. Its value here is another symbol, so the error is one of
    // type, and the second symbol is not looked up, which would have raised the unbound error.
    Value to_symbol = define_global("dir-of-dir", unbound);
    expect_error(ERR_TYPE, to_symbol, [&] { pathname_to_os_path(to_symbol); });
    expect_error(ERR_TYPE, make_fixnum(3), [&] { pathname_to_os_path(list_of({str("A"), make_fixnum(3)})); });

    // 255 characters is the most a length byte can count, and exactly that many still pass. Adding
    // \b makes 257, and the error carries the whole pathname.
    std::string at_limit(255, 'a');
    EXPECT_EQ(os_path(str(at_limit.c_str())).size(), 255u);
    Value too_long = strings({at_limit.c_str(), "b"});
    expect_error(ERR_TYPE, too_long, [&] { pathname_to_os_path(too_long); });
    // A single component can be too long by itself, with no joining involved.
    std::string huge(2000, 'z');
    Value one_long = str(huge.c_str());
    expect_error(ERR_TYPE, one_long, [&] { pathname_to_os_path(one_long); });

    // A pathname that holds itself: an error, not an endless descent.
    Value self_dir = define_global("self-dir", nil);
    set_symbol_global_value(self_dir, list_of({self_dir, str("A")}));
    expect_error(ERR_TYPE, [&] { pathname_to_os_path(self_dir); });
    // The second cell points back to the first, and both hold nil. Such a loop adds no characters,
    // so the length limit alone would never end the walk.
    Value loop = list_of({nil, nil});
    set_cdr_raw(cdr(loop), loop);
    expect_error(ERR_TYPE, loop, [&] { pathname_to_os_path(loop); });
}

// One leading backslash is dropped, while two leave an empty first component, which marks a
// network path. A doubled backslash further in gives an empty component, a final one gives none,
// and a drive is split off even without a backslash after it.
TEST_F(Pathnames, FromNativePaths) {
    struct Case {
        const char* path;
        const char* components;
    } cases[] = {{"C:\\A\\B.TXT", "C:|A|B.TXT"}, {"C:DIR\\F", "C:|DIR|F"},  {"\\DIR\\F", "DIR|F"},
                 {"\\\\SRV\\SHARE", "|SRV|SHARE"}, {"A\\\\B", "A||B"},     {"A\\B\\", "A|B"},
                 {"C:", "C:"},                   {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(joined(os_path_to_pathname(c.path)), c.components) << c.path;
    // The empty first component is what lets a network path survive the trip both ways.
    EXPECT_EQ(os_path(os_path_to_pathname("\\\\SRV\\SHARE")), "\\\\SRV\\SHARE");
    EXPECT_EQ(os_path(os_path_to_pathname("C:\\A\\B.TXT")), "C:\\A\\B.TXT");
}

TEST_F(Pathnames, EqualityAndInclusion) {
    EXPECT_TRUE(pathname_equal(str("c:\\a"), str("C:\\A")));
    EXPECT_TRUE(pathname_equal(nil, nil));
    EXPECT_FALSE(pathname_equal(nil, str("C:\\A")));
    EXPECT_FALSE(pathname_equal(str("C:\\A"), nil));
    // C9 and E9 are the capital and small e acute in the Windows Western code page, so folding has
    // to go beyond the ASCII letters.
    EXPECT_TRUE(pathname_equal(strings({"C:", "\xC9T\xC9"}), str("c:\\\xE9t\xE9"))) << "accented capitals fold";
    EXPECT_FALSE(pathname_equal(str("C:\\ETE"), str("C:\\\xC9T\xC9"))) << "accents count";

    // Inclusion compares whole components, not leading characters: C:\AB starts with C:\A but is
    // not inside it. A directory counts as inside itself, in any case of letters and with or
    // without a final backslash.
    struct Case {
        const char* directory;
        const char* path;
        bool inside;
    } cases[] = {{"C:\\A", "C:\\A\\B", true}, {"C:\\A", "c:\\a", true},   {"C:\\A", "C:\\AB", false},
                 {"C:\\A", "C:", false},      {"C:\\", "C:\\A", true},    {"C:\\", "C:\\A\\B", true},
                 {"C:\\", "D:\\A", false},    {"C:\\A", "C:\\A\\", true}};
    for (const Case& c : cases)
        EXPECT_EQ(pathname_inclusion(str(c.directory), str(c.path)), c.inside) << c.directory << " / " << c.path;
}

// make_pathname gives a list of volume, directory list and name. A relative path gets an empty
// volume, so turning it back into a native path puts two backslashes in front, as the last check
// here shows.
TEST_F(Pathnames, Parts) {
    EXPECT_EQ(joined(make_pathname(str("C:\\WINDOWS\\WIN.INI"))), "C:|(WINDOWS)|WIN.INI");
    Value relative = make_pathname(str("A\\B.TXT"));
    EXPECT_EQ(joined(relative), "|(A)|B.TXT");
    EXPECT_EQ(os_path(relative), "\\\\A\\B.TXT");

    Value path = strings({"C:", "A", "B.TXT"});
    EXPECT_STREQ(string_chars(pathname_name(path)), "B.TXT");
    EXPECT_EQ(joined(pathname_directory(path)), "C:|A");
    EXPECT_STREQ(string_chars(pathname_volume(path)), "C:");
    EXPECT_EQ(pathname_name(nil), nil);

    // With a lone symbol the parts come from its value, so (home-dir) has the name HOME and the
    // directory D:, not an empty directory.
    Value home = define_global("home-dir", strings({"D:", "HOME"}));
    EXPECT_STREQ(string_chars(pathname_name(list_of({home}))), "HOME") << "one element: through the symbol";
    EXPECT_EQ(joined(pathname_directory(list_of({home}))), "D:");
    EXPECT_STREQ(string_chars(pathname_volume(list_of({home, str("F")}))), "D:");
    EXPECT_STREQ(string_chars(pathname_name(strings({"F.TXT"}))), "F.TXT");
    EXPECT_EQ(pathname_directory(strings({"F.TXT"})), nil);
    // A plain string is taken apart first.
    EXPECT_STREQ(string_chars(pathname_name(str("C:\\A\\B.TXT"))), "B.TXT");
    EXPECT_EQ(joined(pathname_directory(str("C:\\A\\B.TXT"))), "C:|A");

    // The volume has to be a string at the head of the pathname; otherwise the error carries the
    // whole pathname, not the offending element.
    Value bad = list_of({make_fixnum(1), str("A")});
    expect_error(ERR_TYPE, bad, [&] { pathname_volume(bad); });
    expect_error(ERR_TYPE, nil, [&] { pathname_volume(nil); });
}

TEST_F(Pathnames, DirectoryListings) {
    ScratchDir dir;
    write_whole_file(dir.file("one.txt"), bytes_of("1"));
    write_whole_file(dir.file("two.dat"), bytes_of("2"));
    CreateDirectoryA(dir.file("sub").c_str(), nullptr);
    Value d = str(dir.path().c_str());
    std::string files = joined(dir_files(d, nil));
    // The file system decides the order of a listing, so both orders are accepted.
    EXPECT_TRUE(files == "one.txt|two.dat" || files == "two.dat|one.txt") << files;
    EXPECT_EQ(joined(dir_files(d, str("*.txt"))), "one.txt");
    EXPECT_EQ(joined(dir_subdirs(d)), "sub") << "never . or ..";
    EXPECT_EQ(joined(dir_files(str((dir.path() + "\\").c_str()), str("*.dat"))), "two.dat");
    // A directory that does not exist gives an empty list, not an error.
    EXPECT_EQ(dir_files(str((dir.path() + "\\missing").c_str()), nil), nil);
    EXPECT_EQ(dir_subdirs(str((dir.path() + "\\missing").c_str())), nil);
    // An overlong pattern is refused with the directory as the error's value, not the pattern.
    std::string long_pattern(250, '*');
    expect_error(ERR_TYPE, d, [&] { dir_files(d, str(long_pattern.c_str())); });
}

TEST_F(Pathnames, DirectoryGlobalsAndPrimitives) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string expected = program;
    expected = expected.substr(0, expected.rfind('\\'));
    // toupper is undefined for negative values, which a plain char can hold for accented letters,
    // hence the cast to unsigned char.
    for (char& c : expected) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    Value appl_dir = symbol_global_value(find_symbol("appl-dir"));
    EXPECT_EQ(os_path(appl_dir), expected + "\\Appl");
    EXPECT_EQ(car(appl_dir), find_symbol("tolvar-dir")) << "the symbol itself, not its value";
    EXPECT_EQ(os_path(symbol_global_value(find_symbol("system-dir"))), expected + "\\System");
    // Since appl-dir holds the symbol, a new value for tolvar-dir moves it without any change to
    // appl-dir itself.
    set_symbol_global_value(find_symbol("tolvar-dir"), strings({"E:", "ELSEWHERE"}));
    EXPECT_EQ(os_path(appl_dir), "E:\\ELSEWHERE\\Appl");

    // These helpers call the primitive's native function directly, so the cast must match the
    // number of arguments it was registered with; nothing checks that at run time.
    auto call1 = [](const char* name, Value a) { return reinterpret_cast<Subr1>(primitive_function(primitive(name)))(a); };
    auto call2 = [](const char* name, Value a, Value b) {
        return reinterpret_cast<Subr2>(primitive_function(primitive(name)))(a, b);
    };
    auto call0 = [](const char* name) { return reinterpret_cast<Subr0>(primitive_function(primitive(name)))(); };
    EXPECT_STREQ(string_chars(call1("parse-pathname", strings({"C:", "A", "B.TXT"}))), "C:\\A\\B.TXT");
    EXPECT_STREQ(string_chars(call1("tolvar->os", strings({"C:", "A"}))), "C:\\A");
    EXPECT_EQ(joined(call1("os->tolvar", str("C:\\A\\B.TXT"))), "C:|A|B.TXT");
    expect_error(ERR_TYPE, make_fixnum(1), [&] { call1("os->tolvar", make_fixnum(1)); });
    EXPECT_EQ(call2("pathname=?", str("c:\\a"), str("C:\\A")), t_object);
    EXPECT_EQ(call2("pathname-inclusion", str("C:\\A"), str("C:\\AB")), nil);
    EXPECT_EQ(call1("resource-pathname?", make_fixnum(5)), t_object);
    EXPECT_EQ(call1("resource-pathname?", str("x")), t_object);
    EXPECT_EQ(call1("resource-pathname?", nil), nil);
    // The folder depends on the machine, so the test asks only that there is one.
    EXPECT_NE(joined(call0("find-preference-folder")), "");
    expect_error(ERR_NOT_AVAILABLE, nil, [&] { call0("online"); });
    // For these names only the registration is checked here; the tests above call the functions of
    // the same names directly.
    for (const char* name : {"make-pathname", "pathname-name", "pathname-directory", "pathname-volume", "dir-files",
                             "dir-subdirs"})
        EXPECT_EQ(tag_of(primitive(name)), T_PRIMITIVE) << name;
}
