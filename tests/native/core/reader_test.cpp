// The reader: every syntax read, printed and read again; binary tokens from
// byte strings; errors; and the reader's guards against bad input.
#include <cstring>
#include <string>
#include <vector>

#include "core/collector.h"
#include "core/eval.h"
#include "core/handles.h"
#include "core/number_text.h"
#include "core/printer.h"
#include "core/reader.h"
#include "core/reals.h"
#include "core/registration.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "tests/support/forms.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// Values the test holds outside the native stack, kept alive for it.
std::vector<Value> kept;
// The vector keeps its elements on the C++ heap, so the collector learns of them through this
// marker, which SetUp registers for the test.
void mark_kept() {
    for (Value v : kept) gc_mark(v);
}

// Every datum of a text, as successive top-level reads take them.
std::vector<Value> read_all(const std::string& text) {
    // read_top_level takes no argument: it reads from the TextInput in force. The size is passed
    // explicitly, so zero bytes inside the text are data and do not end it.
    TextInput input(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    std::vector<Value> data;
    for (Value v; (v = read_top_level()) != TOKEN_END;) {
        // A skipped conditional still takes a place in the result, as nil, so a test can count it.
        // The end is told by TOKEN_END and not by nil, which is also what "()" reads as.
        data.push_back(v == TOKEN_SKIPPED ? nil : v);
        kept.push_back(v);
    }
    return data;
}

Value read_one(const std::string& text) {
    // A wrong count is reported without stopping the caller, so the answer must exist even for an
    // empty text: no_value then stands in and the caller's own comparison goes on.
    std::vector<Value> data = read_all(text);
    EXPECT_EQ(data.size(), 1u) << text;
    return data.empty() ? no_value : data[0];
}

void set_global(const char* name, Value v) { set_symbol_global_value(sym(name), v); }

// Room for a symbol index of 4,360 entries.
class Reader : public BootedTest {
protected:
    void SetUp() override {
        BootedTest::SetUp();
        // The vector is global and outlives a test. It is emptied before the marker is registered,
        // so that no Value of an earlier test is ever marked in this one.
        kept.clear();
        add_root_marker(mark_kept);
    }

    MemoryProfile profile() override {
        // BinaryTokens loads 4,352 names on top of the 8 fixed ones. The rest of the 8000 entries
        // is left for the symbols of the boot and of the test itself.
        MemoryProfile p = small_profile();
        p.symbol_entries = 8000;
        return p;
    }
};

}  // namespace

// Read, print in display form, read the printed text again: the same text.
TEST_F(Reader, EverySyntaxReadsPrintsAndReadsBack) {
    struct Case {
        const char* source;
        const char* printed;
    };
    // Some rows show a rule rather than a round trip. A bar standing alone is the dot of a pair,
    // but inside a token it is an ordinary character. A newline inside a string is dropped. "#\12"
    // takes one digit as a character, code 49, and leaves 2 as the next datum. Signs and marks
    // that do not complete a number leave a symbol.
    const Case cases[] = {
        {"(a b . c)", "(a b . c)"},
        {"(a | b)", "(a . b)"},
        {"a.b", "a.b"},
        {"a|b", "a|b"},
        {"[a (b) ()]", "(a (b) ())"},
        {"12", "12"},
        {"-12", "-12"},
        {"8388607", "8388607"},
        {"4294967295", "4294967295"},
        {"-2147483648", "-2147483648"},
        {"1.5", "1.5"},
        {"1e3", "1000.0"},
        {"-2.5e-1", "-0.25"},
        {"1.5.2", "1.5.2"},
        {"-", "-"},
        {"+", "+"},
        {"e", "e"},
        {"+5", "+5"},
        {"1a", "1a"},
        {"\"\"", "\"\""},
        {"\"a\\\"b\"", "\"a\\\"b\""},
        {"\"x\ny\"", "\"xy\""},
        {"\"back\\\\slash\"", "\"back\\\\slash\""},
        {"a\\ b", "a\\ b"},
        {"\\(x", "\\(x"},
        {"'a", "(quote a)"},
        {"'(1 'b)", "(quote (1 (quote b)))"},
        {":key", ":key"},
        {"_x", "_x"},
        {"(_x . _y)", "(_x . _y)"},
        {"#(1 \"s\" #(a))", "#(1 \"s\" #(a))"},
        {"#()", "#()"},
        {"#\\a", "97"},
        {"#\\space", "32"},
        {"#\\question-mark", "47"},
        {"(#\\12)", "(49 2)"},
        {"#{0 \"en\" 1 \"fr\"}", "\"en\""},
        {"(a ; comment\n b)", "(a b)"},
        {"( \t\r\n)", "()"},
    };
    // The second pass starts from the printed text, not from the source, since the two may differ:
    // "1e3" prints as 1000.0, and it is 1000.0 that must read and print unchanged.
    for (const Case& c : cases) {
        std::string once = printed(read_one(c.source));
        EXPECT_EQ(once, c.printed) << c.source;
        EXPECT_EQ(printed(read_one(once)), once) << c.source;
    }
}

TEST_F(Reader, NumbersAndSymbolsAreTold) {
    EXPECT_EQ(read_one("12"), make_fixnum(12));
    EXPECT_EQ(tag_of(read_one("1.5")), T_REAL);
    // 8388607 is the first positive integer too large for a fixnum, so it is boxed as a long.
    // 4294967295 is beyond the signed 32-bit range and takes the unsigned box.
    EXPECT_EQ(tag_of(read_one("8388607")), T_LONG);
    EXPECT_EQ(tag_of(read_one("4294967295")), T_ULONG);
    // Each of these starts like a number or an exponent but is not one as a whole, so the
    // characters gathered so far must be kept and become the symbol's name.
    for (const char* s : {"1.5.2", "-", "+", "e", "E", "+5", "1-2"}) {
        Value v = read_one(s);
        ASSERT_TRUE(is_symbol(v)) << s;
        EXPECT_STREQ(symbol_name(v), s);
    }
    // These compare the Values themselves: one name gives one symbol, case matters, and an empty
    // string literal gives the shared object rather than a new cell.
    EXPECT_EQ(read_one("abc"), read_one("abc"));
    EXPECT_NE(read_one("abc"), read_one("ABC"));
    EXPECT_EQ(read_one("\"\""), shared_empty_string);
}

TEST_F(Reader, DecimalMarkGovernsReals) {
    // The mark is a global that both reader and printer may consult. It is put back before the
    // first ASSERT, because a failed ASSERT leaves the function at once and would pass the comma
    // on to later tests.
    char saved = decimal_mark;
    decimal_mark = ',';
    Value real = read_one("1,5");
    // With the comma in force the full stop is no longer part of a number, so "1.5" falls apart
    // into 1, the dot of a pair, and 5.
    std::string dotted = printed(read_one("(1.5)"));
    decimal_mark = saved;
    ASSERT_EQ(tag_of(real), T_REAL);
    EXPECT_EQ(real_value(real), 1.5);
    EXPECT_EQ(dotted, "(1 . 5)");
}

// A symbol or number ends on a character it consumes at top level; a list
// leaves the character after its close for the next read.
TEST_F(Reader, TopLevelReadsConsumeTheEndingCharacter) {
    // The ")" after abc is consumed with the symbol and so raises no error, and the one after 12
    // goes the same way. The list stops right after its own ")", which leaves y whole for the next
    // read.
    std::vector<Value> data = read_all("abc)def (x)y 12)3");
    ASSERT_EQ(data.size(), 6u);
    EXPECT_EQ(data[0], sym("abc"));
    EXPECT_EQ(data[1], sym("def"));
    EXPECT_EQ(printed(data[2]), "(x)");
    EXPECT_EQ(data[3], sym("y"));
    EXPECT_EQ(data[4], make_fixnum(12));
    EXPECT_EQ(data[5], make_fixnum(3));
}

TEST_F(Reader, FeatureConditionals) {
    // The conditionals look their names up in this global list, so foo and win hold and other
    // names do not.
    set_global("Features", list({sym("foo"), sym("win")}));
    struct Case {
        const char* source;
        const char* printed;
    };
    // A test that holds leaves the next datum in place, and one that fails drops exactly one
    // datum: "(&nope bar baz)" loses bar and keeps baz. An empty "or" fails and an empty "and"
    // holds. In "(x &nope)" there is nothing to drop, and the close still ends the list.
    const Case cases[] = {
        {"(&foo bar baz)", "(bar baz)"},
        {"(&nope bar baz)", "(baz)"},
        {"(&(not foo) a b)", "(b)"},
        {"(&(not nope) a b)", "(a b)"},
        {"(&(and foo win) a)", "(a)"},
        {"(&(and foo nope) a)", "()"},
        {"(&(or nope win) a)", "(a)"},
        {"(&(or) a)", "()"},
        {"(&(and) a)", "(a)"},
        {"(x &nope)", "(x)"},
    };
    for (const Case& c : cases) EXPECT_EQ(printed(read_one(c.source)), c.printed) << c.source;
    // At top level the failed conditional and the datum it drops make up one read, and the next
    // read starts at "kept".
    std::vector<Value> top = read_all("&nope skipped kept");
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0], nil);
    EXPECT_EQ(top[1], sym("kept"));
    // An operator other than not, and, or is refused, with the operator itself as the culprit.
    expect_error(ERR_TYPE, sym("xor"), [] { read_all("&(xor a) b"); });
}

TEST_F(Reader, TextByLanguage) {
    // The number chooses the text paired with it: 1 gives "fr". For 2 there is no pair, and the
    // answer falls back to "en", the first text. An empty table has nothing to fall back on and is
    // an error.
    set_global("Langage", make_fixnum(1));
    EXPECT_EQ(printed(read_one("#{0 \"en\" 1 \"fr\"}")), "\"fr\"");
    set_global("Langage", make_fixnum(2));
    EXPECT_EQ(printed(read_one("#{0 \"en\" 1 \"fr\"}")), "\"en\"");
    expect_error(ERR_TYPE, nil, [] { read_all("#{}"); });
}

TEST_F(Reader, SourceReferenceNeedsALoadFileAndAMemorySource) {
    // At this point no load file is set, so even a memory source is not enough.
    expect_error(ERR_TYPE, nil, [] { read_all("{a}"); });
    Value file = make_string_from_c("f.tl");
    set_global("Load-File", file);
    // The answer is the name, the file and two offsets into the source. The name comes from the
    // second element of "(def x)". Offset 1 is just after the opening brace and 12 is the closing
    // brace; for "{k}" they are 1 and 2.
    Value ref = read_one("{(def x) 1 2}");
    EXPECT_EQ(printed(ref), "(x \"f.tl\" 1 . 12)");
    // The reference holds the very string object set as Load-File, not a copy of it.
    EXPECT_EQ(car(cdr(ref)), file);
    EXPECT_EQ(printed(read_one("{k}")), "(k \"f.tl\" 1 . 2)");
    // parse reads a string source, which has no offsets.
    expect_error(ERR_TYPE, nil, [] { apply_value(sym("parse"), make_string_from_c("{a}")); });
}

TEST_F(Reader, Errors) {
    struct Case {
        const char* source;
        int32_t code;
    };
    // A lone ")" is an error here, although one that directly follows a symbol is swallowed with
    // it. "#%" fails differently from the rest: the dispatch finds no function for the character,
    // so the code is ERR_NOT_A_FUNCTION.
    const Case cases[] = {
        {")", ERR_READER},   {"(a", ERR_READER},   {"(a . )", ERR_READER}, {"(a . b c)", ERR_READER},
        {"(. a)", ERR_READER}, {".", ERR_READER},  {"}", ERR_READER},      {"(a })", ERR_READER},
        {"'", ERR_READER},   {"#", ERR_READER},    {"#%", ERR_NOT_A_FUNCTION}, {"#{a \"x\")", ERR_READER},
    };
    for (const Case& c : cases) {
        // expect_error is given no text to print, so the trace is what names the failing source.
        SCOPED_TRACE(c.source);
        expect_error(c.code, [&] { read_all(c.source); });
    }
    // A name of several letters must be a known character name; otherwise the symbol read is the
    // culprit.
    expect_error(ERR_TYPE, sym("ab"), [] { read_all("#\\ab"); });
}

// Error 2 for a character made illegal, error 5 for a macro character
// without a function; typech refuses the classes no rule exists for.
TEST_F(Reader, CharacterClassesThroughTypech) {
    Value typech = sym("typech");
    // With nil as the class, typech answers the current class and changes nothing. That is used
    // again below to show that the refused classes 22 and 30 left 'a' as it was.
    EXPECT_EQ(apply_value(typech, make_fixnum('E'), nil), make_fixnum(CC_SIGN));
    EXPECT_EQ(apply_value(typech, make_fixnum('a'), nil), make_fixnum(CC_CONSTITUENT));
    expect_error(ERR_TYPE, make_fixnum(22), [&] { apply_value(typech, make_fixnum('a'), make_fixnum(22)); });
    expect_error(ERR_TYPE, make_fixnum(30), [&] { apply_value(typech, make_fixnum('a'), make_fixnum(30)); });
    EXPECT_EQ(apply_value(typech, make_fixnum('a'), nil), make_fixnum(CC_CONSTITUENT));

    apply_value(typech, make_fixnum('@'), make_fixnum(CC_ILLEGAL));
    expect_error(ERR_TYPE, nil, [] { read_all("(x@)"); });
    apply_value(typech, make_fixnum('%'), make_fixnum(CC_MACRO));
    expect_error(ERR_NOT_A_FUNCTION, make_fixnum('%'), [] { read_all("%"); });
    // The class table decides how any character is read, letters included: once q is blank, "aqb"
    // is two symbols. In the same way "!" closes a list once it has the closing class.
    apply_value(typech, make_fixnum('q'), make_fixnum(CC_BLANK));
    EXPECT_EQ(printed(read_one("(aqb)")), "(a b)");
    apply_value(typech, make_fixnum('!'), make_fixnum(CC_CLOSE_LIKE));
    EXPECT_EQ(printed(read_one("(a b!")), "(a b)");
}

static Value answer_one() { return make_fixnum(1); }

// A macro function that reads nothing does not hold a list on its
// character for ever.
TEST_F(Reader, MacroFunctionThatReadsNothing) {
    apply_value(sym("typech"), make_fixnum('%'), make_fixnum(CC_MACRO));
    // The cell is declared with no arguments to match answer_one, which neither takes a parameter
    // nor touches the input.
    Value f = make_primitive_cell(reinterpret_cast<NativeFunction>(answer_one), 0, T_PRIMITIVE);
    apply_value(sym("set-macro-character"), make_fixnum('%'), f);
    EXPECT_EQ(apply_value(sym("get-macro-character"), make_fixnum('%')), f);
    // Each "%" yields one 1, also where two stand side by side. The character must therefore be
    // consumed by the reader itself, as the function does not do it.
    EXPECT_EQ(printed(read_one("(% a %%)")), "(1 a 1 1)");
}

TEST_F(Reader, OverlongTokensAreRefusedAndReadingGoesOn) {
    std::string name(300, 'k');
    std::string digits(300, '7');
    uint32_t errors = error_count;
    // One token would be a symbol and the other a number, so both ways of reading a token are held
    // to the same limit.
    for (const std::string& token : {name, digits}) {
        std::string text = token + " next";
        TextInput input(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
        // The reads share one TextInput, so the next read goes on from wherever the error left the
        // source.
        expect_error(ERR_TYPE, [] { read_top_level(); });
        ASSERT_EQ(last_error.culprit != nil, true);
        // The culprit is a string of the first 255 characters. The other 45 are still skipped
        // before the error is raised; otherwise the next read would return them as a token instead
        // of "next".
        EXPECT_EQ(string_length(last_error.culprit), 255u);
        EXPECT_EQ(read_top_level(), sym("next"));
    }
    // Exactly one error for each token: skipping the remainder raises none of its own.
    EXPECT_EQ(error_count, errors + 2);
    // 255 characters are still accepted. The colon counts towards a keyword's length, so the same
    // name with a colon in front makes 256 and is refused.
    std::string exact(255, 'k');
    EXPECT_EQ(std::strlen(symbol_name(read_one(exact))), 255u);
    std::string keyword = ":" + exact;
    expect_error(ERR_TYPE, [&] { read_all(keyword); });
}

TEST_F(Reader, LongStringsGrowPastTheirFirstBuffer) {
    std::string text(5000, 'x');
    // Every 97th character is changed, for example position 97 to 't' (97 % 26 is 19), so a piece
    // lost, repeated or shifted while the buffer grows shows up in the comparison.
    for (size_t i = 0; i < text.size(); i += 97) text[i] = static_cast<char>('a' + i % 26);
    Value s = read_one("\"" + text + "\"");
    ASSERT_EQ(tag_of(s), T_STRING);
    EXPECT_EQ(string_chars(s), text);
}

// SYMB resource bytes: a big-endian count, then zero-terminated names.
static Handle symb_handle(int count) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    for (int i = 0; i < count; ++i) {
        // The eight fixed names come first in the index, so entry i gets index 8 + i and is named
        // after it. A printed name thus tells which index a token was decoded to. Index 9 is the
        // exception, a keyword.
        std::string name = i == 1 ? ":kw" : "s" + std::to_string(8 + i);
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
    }
    Handle h = NewHandle(static_cast<uint32_t>(bytes.size()));
    // The block is locked while its address is in use and unlocked before the handle is returned.
    // The caller owns the handle and disposes of it.
    std::memcpy(HLock(h), bytes.data(), bytes.size());
    HUnlock(h);
    return h;
}

static std::string bytes(std::initializer_list<int> list) {
    std::string s;
    // Characters are appended one at a time so that zero bytes are kept; building from a C string
    // would stop at the first.
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

TEST_F(Reader, BinaryTokens) {
    Handle h = symb_handle(4352);
    load_symbol_index(h);
    struct Case {
        std::string source;
        const char* printed;
    };
    // 0x0B carries a signed byte and 0x0C a signed 16-bit number, high byte first. 0x00 to 0x07
    // are the fixed names. 0x08 and 0x0E carry a full index, for a symbol and for a variable. From
    // 0x0F up to 0x1F the index is 8 + (first - 0x0F) * 256 + second: 0x10 0x00 gives 264, and
    // 0x1F 0xFF gives 4359, the last entry loaded.
    const Case cases[] = {
        {bytes({0x0B, 0xFF}), "-1"},
        {bytes({0x0B, 0x7F}), "127"},
        {bytes({0x0C, 0x80, 0x00}), "-32768"},
        {bytes({0x0C, 0x01, 0x02}), "258"},
        {bytes({0x00}), "define"},
        {bytes({0x07}), "let"},
        {bytes({0x08, 0x01, 0x00}), "s256"},
        {bytes({0x0F, 0x00}), "s8"},
        {bytes({0x0F, 0x01}), ":kw"},
        {bytes({0x10, 0x00}), "s264"},
        {bytes({0x1F, 0xFF}), "s4359"},
        {bytes({0x0E, 0x00, 0x0A}), "_s10"},
        // Bytes after the first are never classified.
        {bytes({0x0F, '('}), "s48"},
        {bytes({0x0F, ')'}), "s49"},
        // Tokens mixed with text and with each other, separated or not.
        {"(" + bytes({0x00}) + " " + bytes({0x0F, 0x00, 0x0B, 0x05}) + ")", "(define s8 5)"},
        {"(" + bytes({0x0F, 0x02}) + "x\t" + bytes({0x0C, 0x00, 0x01}) + "\r\n\"s\")", "(s10 x 1 \"s\")"},
        {"'" + bytes({0x0F, 0x02}), "(quote s10)"},
        {"#(" + bytes({0x0B, 0x01, 0x0B, 0x02}) + ")", "#(1 2)"},
    };
    for (const Case& c : cases) EXPECT_EQ(printed(read_one(c.source)), c.printed) << printed(read_one(c.source));
    // The token leads to a true keyword, whose value is itself.
    EXPECT_EQ(read_one(bytes({0x0F, 0x01})), symbol_value(read_one(bytes({0x0F, 0x01}))));
    expect_error(ERR_READER, [] { read_all(bytes({0x0C, 0x01})); });
    // Loading 0 drops the index, and this comes before the handle it was built from is disposed
    // of.
    load_symbol_index(0);
    DisposeHandle(h);
}

// Once the symbol index is gone (or for an index it does not hold), a
// symbol token is an error, never a read of a freed or short table.
TEST_F(Reader, SymbolTokensWithoutTheIndex) {
    Handle h = symb_handle(2);
    load_symbol_index(h);
    EXPECT_EQ(read_one(bytes({0x0F, 0x00})), sym("s8"));
    // Two names make indices 8 and 9 valid, so 10 is the first one past the end. The culprit is
    // the decoded index.
    expect_error(ERR_TYPE, make_fixnum(10), [] { read_all(bytes({0x0F, 0x02})); });
    expect_error(ERR_TYPE, make_fixnum(4359), [] { read_all(bytes({0x1F, 0xFF})); });
    load_symbol_index(0);
    DisposeHandle(h);
    // One first byte for each form of symbol token: fixed name, full index, variable, and the
    // short form at its start and further on. Even the fixed names need the index loaded.
    for (int first : {0x00, 0x08, 0x0E, 0x0F, 0x1A}) {
        SCOPED_TRACE(first);
        expect_error(ERR_TYPE, [&] { read_all("a " + bytes({first, 0, 0}) + " b"); });
    }
    // A text file ending in a DOS end-of-file byte: the token it starts is
    // cut short by the end.
    std::vector<Value> data;
    uint32_t errors = error_count;
    {
        std::string text = "(a b)\r\n" + bytes({0x1A});
        TextInput input(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
        data.push_back(read_top_level());
        expect_error(ERR_READER, [] { read_top_level(); });
        // The error uses up the cut token, so the following read reports the end and a loop
        // reading the file would stop.
        EXPECT_EQ(read_top_level(), TOKEN_END);
    }
    EXPECT_EQ(error_count, errors + 1);
    EXPECT_EQ(printed(data[0]), "(a b)");
}

TEST_F(Reader, ParseReadlineReadch) {
    Value parse = sym("parse");
    // The string is read as the inside of a list whose opening is implied. Its end closes the
    // list, and so does an unmatched ")", which is why d is never read below.
    EXPECT_EQ(printed(apply_value(parse, make_string_from_c("a b c"))), "(a b c)");
    EXPECT_EQ(apply_value(parse, shared_empty_string), nil);
    EXPECT_EQ(printed(apply_value(parse, make_string_from_c("a (b) c) d"))), "(a (b) c)");
    expect_error(ERR_TYPE, [&] { apply_value(parse, sym("a")); });

    // A return followed by a line feed ends one line, and a return alone ends one too. The two
    // returns after "second" therefore close that line and then an empty one, leaving z for
    // readch.
    std::string text = "first line\r\nsecond\r\rz";
    TextInput input(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    EXPECT_EQ(std::string(string_chars(apply_value(sym("readline"), nil))), "first line");
    EXPECT_EQ(std::string(string_chars(apply_value(sym("readline"), nil))), "second");
    EXPECT_EQ(apply_value(sym("readline"), nil), shared_empty_string);
    EXPECT_EQ(apply_value(sym("readch"), nil), make_fixnum('z'));
    // At the end readch answers 65535, while read answers nil.
    EXPECT_EQ(apply_value(sym("readch"), nil), make_fixnum(65535));
    EXPECT_EQ(apply_value(sym("read"), nil), nil);
}

// parse reads a source of its own: a read in progress keeps its lookahead.
TEST_F(Reader, ParseInsideAReadKeepsTheLookahead) {
    std::string text = "x";
    TextInput input(reinterpret_cast<const uint8_t*>(text.data()), 1);
    // This takes the x into the lookahead, as in the middle of a read, before parse switches to
    // its own source and back.
    input_char();
    apply_value(sym("parse"), make_string_from_c("a b"));
    EXPECT_EQ(reader_lookahead, uint32_t('x'));
}

TEST_F(Reader, KeywordsAndLogicalVariables) {
    Value to_keyword = sym("symbol->keyword"), to_symbol = sym("keyword->symbol");
    Value foo = sym("foo");
    Value key = apply_value(to_keyword, foo);
    EXPECT_STREQ(symbol_name(key), ":foo");
    EXPECT_EQ(symbol_value(key), key);
    EXPECT_EQ(apply_value(to_keyword, foo), key);
    EXPECT_EQ(apply_value(to_symbol, key), foo);
    EXPECT_EQ(apply_value(to_symbol, read_one(":bar")), sym("bar"));
    // Either conversion of a value already in the target form answers it.
    EXPECT_EQ(apply_value(to_keyword, key), key);
    EXPECT_EQ(apply_value(to_symbol, foo), foo);
    // A logical variable is converted through its name without the underscore, so _foo gives the
    // same keyword as foo.
    EXPECT_EQ(apply_value(to_keyword, read_one("_foo")), key);
    expect_error(ERR_TYPE, [&] { apply_value(to_keyword, make_fixnum(1)); });

    Value v = apply_value(sym("genvarlog"), foo);
    EXPECT_EQ(tag_of(v), T_VARIABLE);
    EXPECT_EQ(cdr(v), foo);
    // Unlike symbols and keywords, variables are not interned: each call makes a new cell holding
    // the same symbol, and separate reads of "_x" do likewise.
    EXPECT_NE(v, apply_value(sym("genvarlog"), foo));
    EXPECT_NE(read_one("_x"), read_one("_x"));
}

TEST_F(Reader, ReadDelimitedListAndWithDotMark) {
    std::string text = "(a b) c";
    TextInput input(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    // The opening parenthesis is taken first, so that the function starts inside the list and
    // reads up to its close.
    input_char();
    EXPECT_EQ(printed(apply_value(sym("read-delimited-list"), nil, make_fixnum(2))), "(a b)");
    expect_error(ERR_TYPE, [] { apply_value(sym("read-delimited-list"), nil, make_fixnum(3)); });

    // The parse must happen inside the thunk, when with-dot-mark calls it, for the comma to apply.
    // "1,5" is then a real, and "2.5" becomes 2, a dot and 5. The result is printed after the mark
    // is back, hence "1.5".
    Value thunk = eval(read_one("(lambda () (parse \"1,5 2.5\"))"));
    EXPECT_EQ(printed(apply_value(sym("with-dot-mark"), make_fixnum(','), thunk)), "(1.5 2 . 5)");
    EXPECT_EQ(decimal_mark, '.');
}
