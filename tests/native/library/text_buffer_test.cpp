// The character-set tables against their derivation from the published
// mappings (tests/support/charset_tables.py, run by hand into
// tests/data/charset-tables.txt), translate_bytes and its escapes, the line
// routines, and the matcher on patterns too large for a language test under
// the collector's stress mode.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/native_stack.h"
#include "core/reader.h"
#include "library/character_sets.h"
#include "library/symbolic_search.h"
#include "library/text_buffer.h"
#include "tests/support/library_test.h"
#include "tests/support/scratch_dir.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// Checks tables and routines against answers obtained another way. expected_table() reads a
// table's row from the data file as 256 bytes and answers an empty vector when there is none,
// which the caller must test before indexing. The translation and line tests run small cases,
// while LargePatterns builds texts and patterns with 100,000 elements or levels, each matching
// pattern paired with one that must fail.
std::vector<uint8_t> expected_table(const std::string& name) {
    std::string path = shared_test_file("charset-tables.txt");
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, hex;
        words >> key >> hex;
        // 512 digits make 256 bytes; a row of another length is passed over as if absent.
        if (key != name || hex.size() != 512) continue;
        std::vector<uint8_t> table;
        for (size_t i = 0; i < 512; i += 2) table.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        return table;
    }
    // Also reached when the file cannot be opened, since the first getline then fails.
    return {};
}

}  // namespace

TEST(CharacterSets, EveryEntryAsThePublishedMappingsGiveIt) {
    struct Table {
        const char* name;
        const uint8_t* table;
    } tables[] = {{"mac_to_windows", mac_to_windows_table},
                  {"windows_to_mac", windows_to_mac_table},
                  {"iso_to_mac", iso_to_mac_table}};
    for (const Table& t : tables) {
        std::vector<uint8_t> expected = expected_table(t.name);
        ASSERT_EQ(expected.size(), 256u) << t.name << ": no derivation in the test data";
        for (int b = 0; b < 256; ++b) EXPECT_EQ(t.table[b], expected[static_cast<size_t>(b)]) << t.name << " " << b;
    }
    // Every Macintosh byte that has a Windows equivalent comes back.
    for (int b = 0; b < 256; ++b) {
        uint8_t w = mac_to_windows_table[b];
        // 0 stands for no equivalent, and many bytes may share it, so no way back is asked of
        // them.
        if (w != 0) {
            EXPECT_EQ(windows_to_mac_table[w], b) << b;
        }
    }
}

TEST(CharacterSets, EscapesArePassedOverByTheReadersClasses) {
    // A control byte of each escape length, found through the reader's table.
    auto control_of_class = [](std::initializer_list<int> classes) {
        for (int b = 1; b < 32; ++b) {
            for (int c : classes) {
                if (char_class(static_cast<uint32_t>(b)) == c && mac_to_windows_table[b] == 0) return b;
            }
        }
        return -1;
    };
    int two = control_of_class({CC_SYMBOL_TOKEN2, CC_INT8_TOKEN});
    int three = control_of_class({CC_SYMBOL_TOKEN3, CC_INT16_TOKEN, CC_VARIABLE_TOKEN});
    ASSERT_GT(two, 0);
    ASSERT_GT(three, 0);
    // The names two and three count the escape byte itself: after two one byte is skipped, after
    // three two, and translation resumes behind them, turning 0x8A into 0xE4. An escape running
    // past the end stops at the count. The answer is the first unmapped byte, or -1.
    struct Case {
        std::vector<uint8_t> in;
        bool escapes;
        int32_t answer;
        std::vector<uint8_t> out;
    } cases[] = {
        {{0x8A, 0xAD, 0x8E, 0xB0}, false, 0xAD, {0xE4, 0xAD, 0xE9, 0xB0}},  // the first unmapped, left as it was
        {{uint8_t(two), 0x8A, 0x8A}, true, -1, {uint8_t(two), 0x8A, 0xE4}},
        {{uint8_t(three), 0x8A, 0x8A, 0x8A}, true, -1, {uint8_t(three), 0x8A, 0x8A, 0xE4}},
        {{uint8_t(three), 0x8A}, true, -1, {uint8_t(three), 0x8A}},  // cut at the count
        {{uint8_t(two), 0x8A}, false, two, {uint8_t(two), 0xE4}},
        {{}, true, -1, {}},
    };
    for (Case& c : cases) {
        std::vector<uint8_t> bytes = c.in;
        EXPECT_EQ(translate_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()), c.escapes, mac_to_windows_table),
                  c.answer);
        EXPECT_EQ(bytes, c.out);
    }
}

TEST(TextLines, StartsAndEnds) {
    const std::string text = "ab\rcd\nef";
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text.data());
    int32_t n = static_cast<int32_t>(text.size());
    // Both a return and a line feed end a line and belong to the line they end: offset 2, the
    // return, gives 0 to 2. Offsets outside the text are clamped, -5 to 0 and 20 to 8.
    struct Case {
        int32_t offset, start, end;
    } cases[] = {{-5, 0, 2}, {0, 0, 2}, {2, 0, 2}, {3, 3, 5}, {4, 3, 5}, {5, 3, 5}, {6, 6, 8}, {8, 6, 8}, {20, 6, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(text_line_start(t, n, c.offset), c.start) << c.offset;
        EXPECT_EQ(text_line_end(t, n, c.offset), c.end) << c.offset;
    }
}

class LargePatterns : public RoomyLibraryTest {
protected:
    MemoryProfile profile() override {
        MemoryProfile p = RoomyLibraryTest::profile();
        p.cells = 450000;
        return p;
    }
    uint32_t total_bytes() override { return 16u << 20; }

    Value repeat(Value x, int n, Value tail) {
        for (int i = 0; i < n; ++i) tail = cons(x, tail);
        return tail;
    }
    // nil already reads as one pair of parentheses, so nest(n) is n + 1 levels deep and nest(n -
    // 1) fits a text of n.
    Value nest(int n) {
        Value p = nil;
        for (int i = 0; i < n; ++i) p = cons(p, nil);
        return p;
    }
};

TEST_F(LargePatterns, LongAndDeepPatternsAgainstLongAndDeepTexts) {
    NoGcStress unstressed;  // a collection at each of 200,000 allocations would take minutes
    const int n = 100000;
    std::string elements = "(";
    // Gives "(", 99,999 times "a " and "z)": 200,001 characters, the end of the span expected
    // below.
    for (int i = 0; i < n; ++i) elements += i + 1 < n ? "a " : "z)";
    SourceText long_text(reinterpret_cast<const uint8_t*>(elements.data()), static_cast<uint32_t>(elements.size()));
    Value a = sym("a"), z = sym("z");
    Value matching = repeat(a, n - 1, cons(z, nil));
    Value found = search_symbolic(long_text, cons(matching, nil), TextSpan{0, 0}, true);
    ASSERT_TRUE(is_pair(found));
    EXPECT_EQ(show(cdr(found)), "(0 . " + std::to_string(elements.size()) + ")");
    // This pattern differs from the text only in its last element, so the matcher must get through
    // all the others before it fails.
    EXPECT_EQ(search_symbolic(long_text, cons(repeat(a, n, nil), nil), TextSpan{0, 0}, true), nil);

    std::string deep = std::string(n, '(') + std::string(n, ')');
    SourceText deep_text(reinterpret_cast<const uint8_t*>(deep.data()), static_cast<uint32_t>(deep.size()));
    found = search_symbolic(deep_text, cons(nest(n - 1), nil), TextSpan{0, 0}, true);
    ASSERT_TRUE(is_pair(found));
    EXPECT_EQ(show(cdr(found)), "(0 . " + std::to_string(deep.size()) + ")");
    // One level too many, a mismatch found only at the innermost pair.
    EXPECT_EQ(search_symbolic(deep_text, cons(nest(n), nil), TextSpan{0, 0}, true), nil);

    // Nesting deeper than the native stack allows meets its check.
    uint8_t* floor = native_stack_floor;
    // Leaves 256 KiB below this frame, under three bytes for each of the 100,000 levels, so the
    // search must run out.
    native_stack_floor = static_cast<uint8_t*>(__builtin_frame_address(0)) - 256 * 1024;
    Value pattern = cons(nest(n - 1), nil);
    expect_error(ERR_MEMORY, [&] { search_symbolic(deep_text, pattern, TextSpan{0, 0}, true); });
    // The floor is a global and has to be put back for whatever runs next.
    native_stack_floor = floor;
}
