// Strings and characters: the primitives' main paths, the length limits,
// text to numbers and back, the Latin-1 tables and the order of texts.
#include <cstring>
#include <string>

#include "core/handles.h"
#include "core/value_text.h"
#include "library/characters.h"
#include "tests/support/library_test.h"

using namespace tolvar;
using tolvar::test::expect_error;

// Calls the string and character primitives, mainly by name through call(), and compares the
// answers as text or as values. Comparing values tells a string from an equal copy of it, so it
// settles whether a result is shared or fresh. Refusals are checked together with the culprit,
// which is why such arguments are first put in variables. To show that a refused request wrote
// nothing, a test calls mark_free_heap() and later untouched(), in that order, and the marked area
// is counted from the heap top at the time of marking.
class Strings : public tolvar::test::RoomyLibraryTest {
protected:
    static std::string text(Value s) { return string_chars(s); }
    // The text passes through c_str(), so c must not be zero: that would give an empty string
    // whatever n is.
    static Value long_string(uint32_t n, char c = 'x') { return str(std::string(n, c).c_str()); }
    Value t() { return global("t"); }

    // Fills part of the free heap beyond the top with a pattern, leaving the
    // first 4,096 bytes to what an error report allocates; untouched()
    // checks that nothing was written there.
    void mark_free_heap() {
        marked_ = heap_top + 4096;
        std::memset(marked_, 0xA5, MARKED_BYTES);
    }
    // Needs mark_free_heap() first, as marked_ is null until then. A stray write of 0xA5 itself
    // would go unnoticed; the tests write letters instead.
    bool untouched() const {
        for (uint32_t i = 0; i < MARKED_BYTES; ++i) {
            if (marked_[i] != 0xA5) return false;
        }
        return true;
    }

private:
    // The area runs from 4,096 to 74,096 bytes past the top, so 65,600 bytes written from the top
    // would spoil about 61,500 of it.
    static constexpr uint32_t MARKED_BYTES = 70000;
    uint8_t* marked_ = nullptr;
};

TEST_F(Strings, AppendShareAndConvert) {
    // Without arguments the answer is the shared empty string itself, not a new one.
    EXPECT_EQ(call("string-append"), shared_empty_string);
    Value ab = str("ab");
    // A single string comes back as it is, uncopied, so a later string-set! on the result would
    // change the argument too.
    EXPECT_EQ(call("string-append", ab), ab);
    EXPECT_EQ(text(call("string-append", str("a"), num(12), sym("b"))), "a12b");
    EXPECT_EQ(text(call("string-append", ab, shared_empty_string, ab, num(-7), ab)), "abab-7ab");
    // Numbers are joined as plain text: -9000000 has no L behind it, though show() prints one for
    // a long.
    EXPECT_EQ(text(call("string-append", real(1.5), sym("x"), long_to_value(-9000000))), "1.5x-9000000");
    EXPECT_EQ(text(call("string-append", unsigned_long(4294967295u))), "4294967295");
    Value name = call("string", sym("abc"));
    // A symbol's text is its own name string, the very value in the symbol's record, and not a
    // copy.
    EXPECT_EQ(name, call("symbol->string", sym("abc")));
    EXPECT_EQ(name, symbol_record(sym("abc"))->name);
    EXPECT_EQ(text(call("string", real(3.0))), "3.0");
    EXPECT_EQ(text(call("string", list(num(1), str("x")))), "(1 x)");
    Value copy = call("copy-string", ab);
    EXPECT_NE(copy, ab);
    EXPECT_EQ(text(copy), "ab");
    // 0xE9 has a capital 32 codes lower, 0xC9; 0xFF has none in Latin-1 and stays.
    EXPECT_EQ(text(call("upper-string", str("caf\xe9 \xff"))), "CAF\xc9 \xff");
    EXPECT_EQ(text(call("lower-string", sym("ABC"))), "abc");
    // The n with a tilde, 0xF1, counts as a letter of its own and keeps its mark.
    EXPECT_EQ(text(call("remove-accent", str("\xe9t\xe9 \xc7\xe0 \xf1"))), "ete Ca \xf1");
    // A number is measured by its text: "-123" has four characters.
    EXPECT_EQ(call("string-length", num(-123)), num(4));
    EXPECT_EQ(call("ascii", str("A")), num(65));
    EXPECT_EQ(call("ascii", shared_empty_string), num(0));
    EXPECT_EQ(show(call("string->symbol", str("fresh-name"))), "fresh-name");
    EXPECT_EQ(symbol_global_value(sym("fresh-name")), no_value);
}

// A length is found a block of bytes at a time: the zero byte is found at
// every offset from every alignment, past bytes whose high bit is set or
// that hold 1 (which fool a careless test for a zero in a word).
TEST_F(Strings, LengthAtEveryAlignment) {
    // The aligned start makes align the true offset within 16 bytes. The last byte written is at
    // 15 + 63 + 1 = 79, well inside the 96.
    alignas(16) char buffer[96];
    const char filler[] = {'\x80', '\xff', '\x01', 'a', '\x7f', '\x81', '\x01', ' '};
    for (uint32_t align = 0; align < 16; ++align) {
        for (uint32_t n = 0; n < 64; ++n) {
            // Refilled on each round, since the zeros of the round before would otherwise end the
            // text early.
            for (uint32_t i = 0; i < sizeof buffer; ++i) buffer[i] = filler[i % sizeof filler];
            buffer[align + n] = 0;
            buffer[align + n + 1] = 0;  // a second zero further on is not the end
            EXPECT_EQ(text_length(buffer + align), n) << align << " " << n;
        }
    }
    // 40,000 + 25,534 = 65,534, the greatest length a string may have.
    Value s = call("string-append", long_string(40000), long_string(25534, 'y'));
    EXPECT_EQ(string_length(s), 65534u);
    EXPECT_EQ(call("string-length", s), num(65534));
}

TEST_F(Strings, ResultsPastTheLimitAreRefusedBeforeAnythingIsWritten) {
    // A length that wrapped at 16 bits would make room for 66 bytes and
    // write 65,600.
    Value most = long_string(65000), piece = long_string(600);
    Value append = global("string-append");  // looking a name up writes it at the heap top
    mark_free_heap();
    // The function was fetched beforehand and is applied directly, because call() would look the
    // name up again and write over the heap top.
    expect_error(ERR_TYPE, piece, [&] { apply_value(append, most, piece); });
    EXPECT_TRUE(untouched());
    // The culprit is the first piece that takes the total past the limit.
    Value small = str("ab");
    // 2 + 65,000 still fits; the 600 of piece bring the total to 65,602, so piece is reported and
    // not the long string or the last one.
    expect_error(ERR_TYPE, piece, [&] { apply_value(append, small, most, piece, small); });
    Value fits = call("string-append", most, long_string(534));
    EXPECT_EQ(string_length(fits), 65534u);
    // make-string and text->string stop at 32,000, far below the limit on strings in general; one
    // more is refused, as is a negative count.
    Value n32001 = num(32001), minus = num(-1);
    expect_error(ERR_TYPE, n32001, [&] { call("make-string", n32001); });
    expect_error(ERR_TYPE, minus, [&] { call("make-string", minus); });
    EXPECT_EQ(string_length(call("make-string", num(32000))), 32000u);
    EXPECT_EQ(text(call("make-string", num(3))), "   ");
    // Holds more than the 32,000 bytes read below, so the largest permitted count stays inside it.
    std::string source(40000, 'y');
    Value pointer = make_plain_pointer(source.data());
    expect_error(ERR_TYPE, n32001, [&] { call("text->string", pointer, n32001); });
    expect_error(ERR_TYPE, minus, [&] { call("text->string", pointer, minus); });
    EXPECT_EQ(string_length(call("text->string", pointer, num(32000))), 32000u);
    // Marked afresh, since the calls in between have allocated strings and moved the heap top.
    mark_free_heap();
    expect_error(ERR_TYPE, [&] { ensure_string_space(65535); });
    EXPECT_TRUE(untouched());
}

TEST_F(Strings, Substring) {
    Value hello = str("hello");
    // Start is included and end is not; a negative position counts from the end, nil as end means
    // the whole rest, and positions outside the text are clamped. For "hello", 1 and -1 become 1
    // and 4, giving "ell"; -9 becomes -4, then 0.
    struct Case {
        Value start, end;
        const char* expected;
    } cases[] = {
        {num(-3), nil, "llo"},   {num(1), num(-1), "ell"}, {num(3), num(1), ""},
        {num(2), num(100), "llo"}, {num(-9), num(2), "he"}, {num(9), nil, ""},
        {num(5), num(9), ""},   {num(0), long_to_value(100000), "hello"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(call("substring", hello, c.start, c.end)), c.expected) << show(c.start) << " " << show(c.end);
    }
    EXPECT_EQ(call("substring", hello, num(3), num(1)), shared_empty_string);
    EXPECT_EQ(text(call("substring", num(12345), num(1), num(3))), "23");
    Value x = sym("x");
    expect_error(ERR_TYPE, x, [&] { call("substring", hello, x); });
    // A start left out is reported as nil, whereas an end left out is allowed.
    expect_error(ERR_TYPE, nil, [&] { call("substring", hello); });
}

TEST_F(Strings, Memstring) {
    // The answer is the rest of the text from the first match on, not the position of the match.
    EXPECT_EQ(text(call("memstring", str("lo"), str("hello world"))), "lo world");
    EXPECT_EQ(text(call("memstring", str("LO"), str("hello"), t())), "lo");
    EXPECT_EQ(call("memstring", str("LO"), str("hello")), nil);
    Value abc = str("abc");
    // An empty key matches at the very start, so the whole text comes back, but as a new string.
    Value copy = call("memstring", shared_empty_string, abc);
    EXPECT_EQ(text(copy), "abc");
    EXPECT_NE(copy, abc);
    EXPECT_EQ(call("memstring", str("abcd"), abc), nil);
    EXPECT_EQ(text(call("memstring", num(3), num(12345))), "345");
}

TEST_F(Strings, TextToNumbers) {
    // Expected values are in show()'s notation: L marks a long, U an unsigned long, R a real.
    // string->real yields an integer type where the text fits one: 4294967295 is the last that
    // fits 32 bits, and 4294967296 becomes a real there and nil from string->int.
    struct Case {
        const char* text;
        const char* integer;  // string->int
        const char* number;   // string->real
    } cases[] = {
        {"  42  ", "42", "42"},
        {"4294967295", "4294967295U", "4294967295U"},
        {"2147483646", "2147483646L", "2147483646L"},
        {"4294967296", "nil", "4294967296.0R"},
        {"-2147483648", "-2147483648L", "-2147483648L"},
        {"-2147483649", "nil", "-2147483649.0R"},
        {"-8388607", "-8388607", "-8388607"},
        {"+5", "nil", "nil"},
        {"12 34", "nil", "nil"},
        {"1.5", "nil", "1.5R"},
        {"2e3", "nil", "2000.0R"},
        {" -.5e-1 ", "nil", "-0.05R"},
        {".", "nil", "nil"},
        {"-", "nil", "nil"},
        {"- ", "nil", "nil"},
        {"", "nil", "nil"},
        {"1e", "nil", "nil"},
        {"0x10", "nil", "nil"},
    };
    for (const Case& c : cases) {
        Value s = str(c.text);
        EXPECT_EQ(show(call("string->int", s)), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(show(call("string->real", s)), c.number) << '"' << c.text << '"';
    }
    EXPECT_EQ(show(call("string->int", real(2.0))), "nil");  // the text of the real is "2.0"
    EXPECT_EQ(show(call("string->real", sym("7"))), "7");
    std::string long_number = "1." + std::string(300, '1');
    EXPECT_EQ(text_to_number(long_number.c_str()), nil);  // never read in part
    // The mark governs reading and writing alike from here on, so the checks that need a full stop
    // come before it.
    decimal_mark = ',';
    EXPECT_EQ(show(call("string->real", str("1,5"))), "1,5R");
    EXPECT_EQ(show(call("string->real", str("1.5"))), "nil");
    EXPECT_EQ(text(call("string", real(2.5))), "2,5");
    EXPECT_EQ(text(call("string", real(3.0))), "3,0");
}

TEST_F(Strings, TextOfValues) {
    // Reals are written with at most 15 significant digits, so 123456789012345678 rounds to
    // 1.23456789012346e+17, and a whole real keeps ".0" to stay distinct from an integer.
    struct Case {
        Value v;
        const char* expected;
    } cases[] = {
        {num(-8388607), "-8388607"},
        {long_to_value(INT32_MIN), "-2147483648"},
        {unsigned_long(4294967295u), "4294967295"},
        {real(1e21), "1e+21"},
        {real(-0.1), "-0.1"},
        {real(123456789012345678.0), "1.23456789012346e+17"},
        {real(2.0), "2.0"},
        {sym("abc"), "abc"},
        {str("s"), "s"},
        {list(num(1), sym("a")), "(1 a)"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(value_to_text(c.v), c.expected);
        EXPECT_EQ(text(call("copy-string", c.v)), c.expected);
    }
}

TEST_F(Strings, OrderAndFolding) {
    // Letters are first compared without case or accent: "abc" precedes "ABD" because C precedes
    // D, and "Zebra" follows "apple" although 'Z' has the lower code. Texts equal by that measure
    // are still told apart, "A" before "a" and "ete" before its accented form; only identical
    // texts give 0.
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"abc", "ABD", -1}, {"A", "a", -1}, {"a", "A", 1}, {"\xe9", "f", -1}, {"ab", "abc", -1},
        {"abc", "abc", 0},  {"", "", 0},    {"b", "", 1},  {"\xe9t\xe9", "ete", 1}, {"Zebra", "apple", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_strings_order(c.a, c.b), c.order) << c.a << " " << c.b;
        Value a = str(c.a), b = str(c.b);
        // The four predicates must agree with the one order: for -1, the first two hold and the
        // last two fail.
        EXPECT_EQ(call("string<?", a, b), truth(c.order == -1));
        EXPECT_EQ(call("string<=?", a, b), truth(c.order != 1));
        EXPECT_EQ(call("string>?", a, b), truth(c.order == 1));
        EXPECT_EQ(call("string>=?", a, b), truth(c.order != -1));
    }
    // Equality is judged on the text of the arguments, so the number 1 equals "1".
    EXPECT_EQ(call("string=?", str("1"), num(1)), t());
    EXPECT_EQ(call("string/=?", str("a"), str("A")), t());
    EXPECT_EQ(call("string-nocase=?", str("\xe9t\xe9"), str("\xc9T\xc9")), t());
    EXPECT_EQ(call("string-nocase=?", str("ete"), str("\xe9t\xe9")), nil);
    // Ignoring case alone keeps accents apart; the third argument makes them equal too.
    EXPECT_EQ(call("string-nocase=?", str("ete"), str("\xe9t\xe9"), t()), t());
    EXPECT_EQ(call("string-nocase=?", str("ete"), str("et")), nil);
    // With the last flag false an accent makes no difference, yet case still does, as the next
    // check shows.
    EXPECT_TRUE(compare_strings_mode("\xe9t\xe9", "ete", true, false));
    EXPECT_FALSE(compare_strings_mode("\xe9t\xe9", "ETE", true, false));
    EXPECT_FALSE(compare_strings_mode("a", "A", true, true));
}

TEST_F(Strings, CharactersAndTheirTables) {
    EXPECT_EQ(text(call("char", num(0))), "");
    // Only the low byte of a code counts: 321 - 256 = 65, which is 'A'.
    EXPECT_EQ(text(call("char", num(321))), "A");
    EXPECT_EQ(call("char?", num(65)), t());
    EXPECT_EQ(call("char?", str("A")), nil);
    EXPECT_EQ(call("empty-string?", nil), nil);
    EXPECT_EQ(call("empty-string?", shared_empty_string), t());
    EXPECT_EQ(call("lower-char", num(196)), num(228));
    EXPECT_EQ(call("lower-char", num(228)), num(228));
    EXPECT_EQ(call("upper-char", num(255)), num(255));
    EXPECT_EQ(call("upper-char", num('a' + 256)), num('A'));
    // 0xD7 is the multiplication sign, which lies among the accented capitals without being a
    // letter.
    EXPECT_EQ(call("alpha-char?", num(0xD7)), nil);
    EXPECT_EQ(call("alpha-char?", num(0xE9)), t());
    EXPECT_EQ(call("alpha-char?", num('_')), nil);
    // code, no accent, sort key, upper, lower: the ends of every mapped range
    // and the letters the tables leave alone.
    struct Row {
        // Removing an accent keeps the case while the sort key drops both: 0xE7 gives 'c' without
        // its accent, 'C' as key, 0xC7 as capital and itself as small letter.
        int code, no_accent, sort_key, upper, lower;
    } rows[] = {
        {'a', 'a', 'A', 'A', 'a'},   {'Z', 'Z', 'Z', 'Z', 'z'},   {0xC0, 'A', 'A', 0xC0, 0xE0},
        {0xC5, 'A', 'A', 0xC5, 0xE5}, {0xC6, 0xC6, 0xC6, 0xC6, 0xE6}, {0xC7, 'C', 'C', 0xC7, 0xE7},
        {0xCF, 'I', 'I', 0xCF, 0xEF}, {0xD0, 0xD0, 0xD0, 0xD0, 0xD0}, {0xD1, 0xD1, 0xD1, 0xD1, 0xF1},
        {0xD6, 'O', 'O', 0xD6, 0xF6}, {0xD7, 0xD7, 0xD7, 0xD7, 0xD7}, {0xD8, 0xD8, 0xD8, 0xD8, 0xF8},
        {0xDC, 'U', 'U', 0xDC, 0xFC}, {0xDD, 0xDD, 0xDD, 0xDD, 0xDD}, {0xDF, 0xDF, 0xDF, 0xDF, 0xDF},
        {0xE0, 'a', 'A', 0xC0, 0xE0}, {0xE6, 0xE6, 0xE6, 0xC6, 0xE6}, {0xE7, 'c', 'C', 0xC7, 0xE7},
        {0xEF, 'i', 'I', 0xCF, 0xEF}, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0}, {0xF1, 0xF1, 0xF1, 0xD1, 0xF1},
        {0xF6, 'o', 'O', 0xD6, 0xF6}, {0xF7, 0xF7, 0xF7, 0xF7, 0xF7}, {0xF8, 0xF8, 0xF8, 0xD8, 0xF8},
        {0xFC, 'u', 'U', 0xDC, 0xFC}, {0xFD, 0xFD, 0xFD, 0xFD, 0xFD}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(no_accent_table[r.code], r.no_accent) << std::hex << r.code;
        EXPECT_EQ(sort_key_table[r.code], r.sort_key) << std::hex << r.code;
        EXPECT_EQ(upper_case_table[r.code], r.upper) << std::hex << r.code;
        EXPECT_EQ(lower_case_table[r.code], r.lower) << std::hex << r.code;
    }
}

TEST_F(Strings, SetAndRef) {
    Value s = str("abc");
    // The stored character is the answer, here the zero.
    EXPECT_EQ(call("string-set!", s, num(1), num(0)), num(0));
    EXPECT_EQ(text(s), "a");  // a zero byte shortens the string for good
    Value w = str("abc");
    // The code is cut to its low byte, so 'Z' + 256 stores 'Z'.
    call("string-set!", w, num(2), num('Z' + 256));
    EXPECT_EQ(text(w), "abZ");
    EXPECT_EQ(call("string-ref", w, num(2)), num('Z'));
    Value three = num(3), minus = num(-1);
    // Index 3 is the length of "abZ": the zero that ends the text cannot be reached.
    expect_error(ERR_TYPE, three, [&] { call("string-ref", w, three); });
    expect_error(ERR_TYPE, minus, [&] { call("string-ref", w, minus); });
    expect_error(ERR_TYPE, three, [&] { call("string-set!", w, three, num(65)); });
    Value big = long_string(40000);
    Value n32001 = num(32001);
    // The index has a limit of 32,000 of its own, so 32,001 is refused although the string has
    // 40,000 characters.
    expect_error(ERR_TYPE, n32001, [&] { call("string-set!", big, n32001, num(65)); });
    Value x = sym("x");
    // Unlike string-length, string-ref takes no symbol in place of a string.
    expect_error(ERR_TYPE, x, [&] { call("string-ref", x, num(0)); });
    // The names of built-in symbols lie outside the heap.
    Value car_name = call("symbol->string", sym("car"));
    expect_error(ERR_TYPE, car_name, [&] { call("string-set!", car_name, num(0), num('k')); });
    EXPECT_EQ(text(car_name), "car");
}

TEST_F(Strings, NativeMemoryAndHandles) {
    uint8_t buffer[300];
    std::memset(buffer, 0, sizeof buffer);
    Value pointer = make_plain_pointer(buffer);
    // put-string writes a count byte and then the text, cut to the 255 characters that the count
    // can express; byte 256 stays zero.
    EXPECT_EQ(call("put-string", long_string(300, 'q'), pointer), no_value);
    EXPECT_EQ(buffer[0], 255);
    EXPECT_EQ(buffer[255], 'q');
    EXPECT_EQ(buffer[256], 0);
    EXPECT_EQ(string_length(call("ptr->string", pointer)), 255u);
    // Writes the bare characters without count or end, so the fourth byte is still a 'q' from the
    // call before.
    call("put-string-text", str("xyz"), pointer);
    EXPECT_EQ(std::memcmp(buffer, "xyzq", 4), 0);
    EXPECT_EQ(text(call("text->string", pointer, num(3))), "xyz");
    Value handle = call("string->handle", str("hello"));
    ASSERT_EQ(tag_of(handle), T_POINTER);
    EXPECT_EQ(pointer_kind(handle), static_cast<uint32_t>(PK_HANDLE));
    // The handle holds just the five characters, with neither a count nor a final zero.
    EXPECT_EQ(GetHandleSize(cell_data_word(handle)), 5);
    EXPECT_EQ(text(call("handle->string", handle)), "hello");
    Value empty = call("string->handle", shared_empty_string);
    expect_error(ERR_EMPTY_HANDLE, [&] { call("handle->string", empty); });
    Value not_pointer = str("p");
    expect_error(ERR_TYPE, not_pointer, [&] { call("ptr->string", not_pointer); });
    Value null_pointer = make_plain_pointer(nullptr);
    expect_error(ERR_TYPE, null_pointer, [&] { call("put-string", str("a"), null_pointer); });
    char counted[8] = "abc";
    // Converts in place: the count takes the first byte and the letters move up over the final
    // zero.
    EXPECT_EQ(c2pstr(counted), counted);
    // The literal is split because "\x03abc" would be read as one long hexadecimal escape.
    EXPECT_EQ(std::memcmp(counted, "\x03" "abc", 4), 0);
    uint8_t copy[8];
    pstr_copy(reinterpret_cast<uint8_t*>(counted), copy);
    EXPECT_EQ(std::memcmp(copy, "\x03" "abc", 4), 0);
    // Turns the same bytes back in place, so the copy of the counted form has to be taken before
    // this.
    EXPECT_STREQ(p2cstr(counted), "abc");
    EXPECT_EQ(text(make_string_format("%d-%s", 7, "x")), "7-x");
}
