// type-of over every tag, and type matching where a value has no type name.
#include <string>

#include "core/symbols.h"
#include "library/classes.h"
#include "library/slots.h"
#include "library/types.h"
#include "tests/support/forms.h"
#include "tests/support/test_support.h"

using namespace tolvar;
using namespace tolvar::test;

class Types : public BootedTest {};

// The type name of every tag; "" where type-of refuses the value.
static const char* const names_by_tag[64] = {
    "address", "unsigned-long", "integer", "real", "variable", "no-value", "vector", "string",         // 0-7
    "symbol", "syntax", "point", "function", "primitive", "special", "predicate", "point",            // 8-15
    "hash-table", "lexical", "gamma", "long", "pointer", "closed", "", "",                             // 16-23
    "", "", "", "", "", "", "", "",                                                                    // 24-31
    "keyword", "keyword", "keyword", "syntax-gamma", "keyword", "keyword", "keyword", "keyword",       // 32-39
    "keyword", "keyword", "keyword", "keyword", "keyword", "keyword", "keyword", "keyword",           // 40-47
    "keyword", "keyword", "keyword", "closed-syntax", "keyword", "", "keyword", "",                    // 48-55
    "", "", "", "", "", "", "", "list",                                                                // 56-63
};

TEST_F(Types, TypeOfEveryTag) {
    Value point = make_language_class("point", nullptr, nil);
    Value instance = instantiate_class(point);
    for (uint32_t tag = 0; tag < 64; ++tag) {
        SCOPED_TRACE("tag " + std::to_string(tag));
        // type-of reads no cell but an object's class word.
        Value v = tag == T_INSTANCE ? instance : tag == T_CLASS ? point : make_value(tag, 8);
        if (*names_by_tag[tag]) {
            EXPECT_EQ(type_of(v), sym(names_by_tag[tag]));
        } else {
            expect_error(ERR_TYPE, v, [&] { type_of(v); });
        }
    }
    EXPECT_EQ(type_of(nil), sym("list"));
}

// An array has no type name: only the types that go by tag answer for it.
TEST_F(Types, AnArrayMatchesOnlyTheTypesThatNeedNoName) {
    Value array = make_value(T_ARRAY, 8);
    EXPECT_TRUE(type_match(array, sym("t")));
    EXPECT_FALSE(type_match(array, sym("object")));
    EXPECT_FALSE(type_match(array, sym("class")));
    EXPECT_FALSE(type_match(array, sym("instance")));
    expect_error(ERR_TYPE, array, [&] { type_match(array, sym("vector")); });
}
