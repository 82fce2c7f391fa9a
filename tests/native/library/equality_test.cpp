// The equality table: eq?, eqv? and equal? across the representations, and
// the truth and type predicates.
#include <cstring>

#include "library/equality.h"
#include "tests/support/library_test.h"

using namespace tolvar;

// Compares pairs of values under three tests and checks the type predicates, both driven by
// tables. The fixture builds vectors and arrays by hand in the heap, since their bodies have to be
// laid out byte by byte. Each row of the first table is put to the native functions value_eq,
// values_eqv and values_equal and then to the primitive equal?, which must agree with
// values_equal. The predicate table goes through the primitives by name.
class Equality : public tolvar::test::LibraryTest {
protected:
    // The body is a 2-byte element count followed by 4-byte values, so two elements take 2 + 4 * 2
    // = 10 bytes. It is written at heap_top before alloc_indirect makes a cell for it, so space
    // must be ensured first and nothing else may allocate in between.
    static Value vector_of(std::initializer_list<Value> elements) {
        uint32_t size = 2 + 4 * static_cast<uint32_t>(elements.size());
        ensure_heap_space(size);
        uint16_t n = static_cast<uint16_t>(elements.size());
        std::memcpy(heap_top, &n, 2);
        std::memcpy(heap_top + 2, elements.begin(), 4 * elements.size());
        return alloc_indirect(size, T_VECTOR, H_VECTOR);
    }
    static Value empty_array() {
        // The four zero bytes are the whole body, and room for them must be ensured before they
        // are written at heap_top.
        ensure_heap_space(4);
        std::memset(heap_top, 0, 4);
        return alloc_indirect(4, T_ARRAY, H_ARRAY);
    }
};

TEST_F(Equality, TheThreeTests) {
    Value r1 = real(1.5), r2 = real(1.5), one_real = real(1.0);
    // Two boxes with the same number are separate cells: longs are equal? but not eqv?, unlike the
    // two reals above, which are also eqv?.
    Value l1 = make_box(T_LONG, RAW_WORD_HEADER, 9000000), l2 = make_box(T_LONG, RAW_WORD_HEADER, 9000000);
    Value u1 = unsigned_long(3000000000u), u2 = unsigned_long(3000000000u);
    // Both pointers hold the address of r1 but differ in kind; equal? goes by the address.
    Value p1 = make_plain_pointer(&r1), p2 = make_pointer_value(&r1, PK_HANDLE);
    Value v12 = vector_of({num(1), num(2)}), v12b = vector_of({num(1), num(2)}), v13 = vector_of({num(1), num(3)});
    // The strings in va and vab are distinct objects, and equal? answers false for these vectors
    // although it accepts distinct strings inside lists, as nested and nested2 show.
    Value va = vector_of({str("a")}), vab = vector_of({str("a")}), v1 = vector_of({num(1)});
    Value empty1 = vector_of({}), empty2 = vector_of({});
    Value nested = list(num(1), list(num(2), str("x"))), nested2 = list(num(1), list(num(2), str("x")));
    // The answers do not simply widen from eq? to equal?: two empty arrays are eqv? yet not
    // equal?, so each column has to be stated.
    struct Case {
        Value a, b;
        bool eq, eqv, equal;
        const char* what;
    } cases[] = {
        {num(1), num(1), true, true, true, "1 1"},
        {r1, r2, false, true, true, "two reals 1.5"},
        {num(1), one_real, false, false, true, "1 1.0"},
        {one_real, num(1), false, false, true, "1.0 1"},
        {num(1), num(2), false, false, false, "1 2"},
        {str("abc"), sym("abc"), false, false, true, "\"abc\" abc"},
        {sym("abc"), str("abc"), false, false, true, "abc \"abc\""},
        {str("abc"), str("ABC"), false, false, false, "\"abc\" \"ABC\""},
        {sym("abc"), sym("abd"), false, false, false, "two symbols"},
        {nested, nested2, false, false, true, "(1 (2 \"x\")) twice"},
        {list(num(1)), list(num(1), num(2)), false, false, false, "(1) (1 2)"},
        {nil, list(num(1)), false, false, false, "nil (1)"},
        {list(num(1)), nil, false, false, false, "(1) nil"},
        {v12, v12b, false, false, true, "#(1 2) twice"},
        {v12, v13, false, false, false, "#(1 2) #(1 3)"},
        {va, vab, false, false, false, "#(\"a\") with distinct strings"},
        {v1, v12, false, false, false, "#(1) #(1 2)"},
        {empty1, empty2, false, true, true, "two empty vectors"},
        {v12, v12, true, true, true, "a vector with itself"},
        {empty_array(), empty_array(), false, true, false, "two empty arrays"},
        {l1, l2, false, false, true, "two longs 9000000"},
        {l1, real(9000000.0), false, false, false, "a long and a real"},
        {l1, num(8388606), false, false, false, "a long and an integer"},
        {u1, u2, false, false, true, "two unsigned-longs"},
        {u1, make_box(T_LONG, RAW_WORD_HEADER, 3000000000u), false, false, false, "an unsigned-long and a long"},
        {p1, p2, false, false, true, "pointers to one address, two kinds"},
        {list(real(2.0)), list(num(2)), false, false, true, "(2.0) (2)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value_eq(c.a, c.b), c.eq) << "eq? " << c.what;
        EXPECT_EQ(values_eqv(c.a, c.b), c.eqv) << "eqv? " << c.what;
        EXPECT_EQ(values_equal(c.a, c.b), c.equal) << "equal? " << c.what;
        EXPECT_EQ(call("equal?", c.a, c.b), truth(c.equal)) << "the primitive equal? " << c.what;
    }
}

TEST_F(Equality, TruthAndTypePredicates) {
    // The value of car counts as a procedure but neither as a function nor as a special, and
    // no_value is distinct from nil, so null? rejects it.
    struct Case {
        const char* name;
        Value argument;
        bool answer;
    } cases[] = {
        {"boolean?", nil, true},
        {"boolean?", global("t"), true},
        {"boolean?", num(0), false},
        {"not", num(0), false},
        {"not", nil, true},
        {"null?", nil, true},
        {"null?", no_value, false},
        {"symbol?", sym("x"), true},
        {"symbol?", str("x"), false},
        {"procedure?", global("car"), true},
        {"function?", global("car"), false},
        {"special?", global("car"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.name, c.argument), truth(c.answer)) << c.name << " " << show(c.argument);
    }
    EXPECT_EQ(call("true"), global("t"));
    EXPECT_EQ(call("false"), nil);
    EXPECT_EQ(call("neq?", num(1), num(2)), global("t"));
    // One string object is passed twice, because eq? goes by identity; two strings with the same
    // text would not do.
    Value x = str("x");
    EXPECT_EQ(call("eq?", x, x), global("t"));
}
