// Interning, keywords, the symbol index and registration by name.
#include <cstring>
#include <string>
#include <vector>

#include "core/boot.h"
#include "core/handles.h"
#include "core/registration.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "tests/support/forms.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

class Symbols : public ZonesTest {};

TEST_F(Symbols, InterningKeepsTheFirstValue) {
    Value a = define_global("alpha", make_fixnum(1));
    // The second definition finds the existing symbol and answers it. Its value stays 1, since a
    // value is stored only while the symbol is unbound, as beta shows.
    EXPECT_EQ(define_global("alpha", make_fixnum(2)), a);
    EXPECT_EQ(symbol_global_value(a), make_fixnum(1));
    Value b = define_global("beta", no_value);
    define_global("beta", make_fixnum(3));  // an unbound name takes the later value
    EXPECT_EQ(symbol_global_value(b), make_fixnum(3));
    // The count tells whether a call used a table entry: interning a known name must leave it
    // unchanged.
    uint32_t free_before = free_symbol_count;
    EXPECT_EQ(intern_copy("alpha", no_value), a);
    EXPECT_EQ(free_symbol_count, free_before);
    EXPECT_NE(intern_copy("Alpha", no_value), a);
    EXPECT_STREQ(symbol_name(a), "alpha");
    EXPECT_TRUE(cell_of(symbol_record(a)->name)->word0 & PERMANENT_BIT);
    // Looking up an unknown name answers nil without interning it. The count is therefore down by
    // one in all, for "Alpha".
    EXPECT_EQ(find_symbol("nobody-has-this"), nil);
    EXPECT_EQ(free_symbol_count, free_before - 1);
}

TEST_F(Symbols, ProbingWrapsAndAFullTableIsAnError) {
    // Fill every entry; the last names must wrap around to the first slots.
    uint32_t n = free_symbol_count;
    // One new name is interned for each free entry, so the table ends exactly full and a probe no
    // longer meets an empty entry to stop at.
    for (uint32_t i = 0; i < n; ++i) intern_copy(("s" + std::to_string(i)).c_str(), no_value);
    EXPECT_EQ(free_symbol_count, 0u);
    for (uint32_t i = 0; i < n; i += 97) EXPECT_NE(find_symbol(("s" + std::to_string(i)).c_str()), nil);
    EXPECT_EQ(find_symbol("absent"), nil);  // one full probe, no loop
    expect_error(ERR_MEMORY, [] { intern_copy("one-too-many", no_value); });
    // The culprit is a string with the refused name, as there is no symbol to report.
    EXPECT_STREQ(string_chars(last_error.culprit), "one-too-many");
}

TEST_F(Symbols, EachNameLiesWhereAProbeFromItsHashFindsIt) {
    // Names that differ in their last characters share few hash values, so
    // they form long runs of filled entries, some wrapping past the end.
    std::vector<std::string> names;
    // Filling half of the free entries leaves empty ones between the runs, so a name stored beyond
    // a gap would be caught.
    for (uint32_t i = 0; i < free_symbol_count / 2; ++i) names.push_back("f" + std::to_string(i));
    for (uint32_t i = 0; i < 40; ++i) names.push_back(std::string(20 + i % 3, 'z') + std::to_string(i));
    for (const std::string& name : names) intern_copy(name.c_str(), no_value);
    for (const std::string& name : names) {
        // The hash is used directly as a table position; the modulus is needed only for the steps
        // after it.
        uint32_t at = symbol_hash(name.c_str());
        const SymbolRecord* records = reinterpret_cast<const SymbolRecord*>(symbol_table);
        // Every entry from the hash up to the name's own is filled by
        // another name.
        while (std::strcmp(reinterpret_cast<const char*>(cell_data_bytes(records[at].name)), name.c_str()) != 0) {
            // A name of 0 marks an empty entry, where a lookup gives up. Meeting one before the
            // name itself means the name could not be found.
            ASSERT_NE(records[at].name, 0u) << name;
            at = (at + 1) % symbol_table_size;
        }
        // The walk done here by hand and find_symbol must stop at the same entry.
        EXPECT_EQ(symbol_index(find_symbol(name.c_str())), at) << name;
    }
}

TEST_F(Symbols, Keywords) {
    Value k = make_keyword("default");
    // make_keyword adds the colon itself, whereas intern_keyword is given the name with the colon
    // already on it. Both lead to the same symbol, bound to itself.
    EXPECT_STREQ(symbol_name(k), ":default");
    EXPECT_EQ(symbol_global_value(k), k);
    EXPECT_EQ(intern_keyword(":default"), k);
    // 254 characters and the colon make 255, the longest name allowed, and position 254 is its
    // last character. One more k makes 256, which is refused.
    std::string long_name(254, 'k');
    EXPECT_EQ(symbol_name(make_keyword(long_name.c_str()))[254], 'k');
    long_name += 'k';
    expect_error(ERR_TYPE, [&] { make_keyword(long_name.c_str()); });
}

static Handle symb_resource(const std::string& bytes) {
    Handle h = NewHandle(static_cast<uint32_t>(bytes.size()));
    std::memcpy(HLock(h), bytes.data(), bytes.size());
    HUnlock(h);
    return h;
}

TEST_F(Symbols, SymbolIndexFromASymbResource) {
    // The literal is split after \x03 because a hex escape would go on to swallow the c and a of
    // "car". The length is given since the text holds zero bytes: 2 for the count, then 4, 6 and 6
    // for the names with their terminators.
    load_symbol_index(symb_resource(std::string("\x00\x03" "car\0:size\0my-fn\0", 18)));
    // Eight fixed names come before the three loaded ones. The keyword at 9 is bound to itself,
    // and the plain name at 10 stays unbound.
    ASSERT_EQ(symbol_index_count, 11);
    const char* fixed[] = {"define", "quote", "set!", "t", "nil", "defslot", "when", "let"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(symbol_name(symbol_index_table[i]), fixed[i]);
    EXPECT_STREQ(symbol_name(symbol_index_table[8]), "car");
    Value size = symbol_index_table[9];
    EXPECT_EQ(symbol_global_value(size), size);
    EXPECT_EQ(symbol_global_value(symbol_index_table[10]), no_value);

    // A count of zero is valid and leaves just the fixed names, whereas loading 0 removes the
    // table altogether.
    load_symbol_index(symb_resource(std::string("\x00\x00", 2)));
    EXPECT_EQ(symbol_index_count, 8);
    load_symbol_index(0);
    EXPECT_EQ(symbol_index_table, nullptr);
}

TEST_F(Symbols, DamagedSymbResourcesAreRefused) {
    // The count is taken as a signed 16-bit number, so FF FF is -1, and that is the culprit.
    expect_error(ERR_TYPE, make_fixnum(-1), [&] { load_symbol_index(symb_resource(std::string("\xFF\xFF", 2))); });
    // A count beyond the names: the last name has no terminator inside.
    expect_error(ERR_TYPE, [&] { load_symbol_index(symb_resource(std::string("\x00\x05" "a\0b", 5))); });
    // A load that fails partway leaves no half-filled table behind.
    EXPECT_EQ(symbol_index_table, nullptr);
    // A single byte is too short to hold even the count.
    expect_error(ERR_TYPE, [&] { load_symbol_index(symb_resource(std::string("\x00", 1))); });
}

class Registration : public ZonesTest {};

static Value first_fn(Value) { return make_fixnum(1); }
static Value second_fn(Value) { return make_fixnum(2); }
static Value rest_fn(Value, Value*) { return nil; }
static Value no_argument_fn() { return nil; }

TEST_F(Registration, TheFirstDefinitionWins) {
    Value p1 = register_subr1("twice-registered", first_fn);
    // The second call makes a cell but does not rebind the name, so code that looks the name up
    // still reaches first_fn.
    Value p2 = register_subr1("twice-registered", second_fn);
    EXPECT_NE(p1, p2);  // the second cell is made all the same
    Value s = find_symbol("twice-registered");
    EXPECT_EQ(symbol_global_value(s), p1);
    EXPECT_EQ(primitive_function(p1), reinterpret_cast<NativeFunction>(first_fn));
    // The descriptor sits in the low bits of the header; here it is 1, for one argument. A
    // variadic primitive adds a flag to its number of required arguments, and a marked one without
    // arguments has the flag alone.
    EXPECT_EQ(cell_of(p1)->word0, PRIMITIVE_HEADER | 1u);
    EXPECT_EQ(tag_of(p1), uint32_t(T_PRIMITIVE));
    Value v = register_subr_rest1("rest-one", rest_fn);
    EXPECT_EQ(primitive_descriptor(v), DESC_VARIADIC | 1);
    Value m = register_subr_marked0("marked", no_argument_fn);
    EXPECT_EQ(primitive_descriptor(m), DESC_MARKED);
}
