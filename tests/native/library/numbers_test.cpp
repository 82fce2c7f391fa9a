// The numeric tower at its boxing and range boundaries, family by family.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "core/seams.h"
#include "library/numbers.h"
#include "tests/support/library_test.h"

using namespace tolvar;
using tolvar::test::expect_error;

class Numbers : public tolvar::test::LibraryTest {
protected:
    // Arguments written as words: 12 (boxed by size), 12L (a long),
    // 12U (an unsigned-long), 1.5 (a real), "s" (a string), else a symbol.
    static Value argument(const std::string& word) {
        char suffix = word.back();
        if (word[0] == '"') return str(word.substr(1, word.size() - 2).c_str());
        if (suffix == 'L') return make_box(T_LONG, RAW_WORD_HEADER, static_cast<uint32_t>(std::strtol(word.c_str(), nullptr, 10)));
        if (suffix == 'U') return unsigned_long(static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 10)));
        if ((word[0] >= '0' && word[0] <= '9') || (word[0] == '-' && word.size() > 1)) {
            if (word.find_first_of(".e") != std::string::npos) return real(std::strtod(word.c_str(), nullptr));
            return num(static_cast<int32_t>(std::strtoll(word.c_str(), nullptr, 10)));
        }
        return sym(word.c_str());
    }

    // The arguments live in a native array, where the collector's scan of
    // the stack finds them.
    static Value apply_words(const char* name, const char* words) {
        Value values[16];
        size_t n = 0;
        std::istringstream in(words);
        for (std::string w; in >> w && n < 15;) values[n++] = argument(w);
        values[n] = end_marker;
        return apply_value_vector(global(name), values);
    }

    struct Case {
        const char* name;
        const char* args;
        const char* expected;
    };

    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            EXPECT_EQ(show(apply_words(c.name, c.args)), c.expected) << "(" << c.name << " " << c.args << ")";
        }
    }

    struct ErrorCase {
        const char* name;
        const char* args;
        int32_t code;
        const char* culprit;  // its shown form
    };

    void check_errors(const std::vector<ErrorCase>& cases) {
        for (const ErrorCase& c : cases) {
            SCOPED_TRACE(std::string("(") + c.name + " " + c.args + ")");
            expect_error(c.code, [&] { apply_words(c.name, c.args); });
            EXPECT_EQ(show(last_error.culprit), c.culprit);
        }
    }
};

TEST_F(Numbers, AdditionWrapsAndBoxesBySize) {
    check({
        {"+", "", "0"},
        {"+", "8388606", "8388606"},
        {"+", "8388606 1", "8388607L"},
        {"+", "-8388607 -1", "-8388608L"},
        {"+", "8388607L -1", "8388606"},
        {"+", "2147483647L 1", "-2147483648L"},
        {"+", "1 2.5", "3.5R"},
        {"+", "1 4294967295U", "0"},
        {"+", "-1 2147483647U", "2147483646L"},
        {"+", "2147483647U 0", "2147483647U"},
        {"+", "-1 -2147483647L 2147483647U", "4294967295U"},  // a wrapping sum read as unsigned
        {"+", "1 3000000000U 0.5", "3000000001.5R"},           // the unsigned sum so far as a double
        {"+", "-2 0.5", "-1.5R"},
    });
}

TEST_F(Numbers, ProductAndDifference) {
    check({
        {"*", "", "1"},
        {"*", "65536 65536", "0"},
        {"*", "4096 2048", "8388608L"},
        {"*", "-1 8388607L", "-8388607"},
        {"*", "3 0.5", "1.5R"},
        {"*", "0.5 3000000000U", "1500000000.0R"},  // after a real an unsigned-long is a double
        {"-", "5", "-5"},
        {"-", "-2147483648L", "-2147483648L"},
        {"-", "2.5", "-2.5R"},
        {"-", "3000000000U", "-3000000000.0R"},
        {"-", "10 1 2 3", "4"},
        {"-", "-8388607 1", "-8388608L"},
        {"-", "3000000000U 1", "2999999999U"},
        {"-", "2147483647U 1", "2147483646L"},
        {"-", "3000000000U 2147483647U", "852516353L"},
        {"-", "2147483647U 3000000000U", "-852516353L"},
        {"-", "1 3000000000U", "-2999999999.0R"},
        {"-", "5 4294967295U 1", "5"},  // (+ 4294967295U 1) is the integer 0
        {"-", "1 0.5", "0.5R"},
    });
}

TEST_F(Numbers, DivisionAlwaysAnswersReals) {
    check({
        {"/", "1 4", "0.25R"},
        {"/", "2", "0.5R"},
        {"/", "10 2 2", "2.5R"},
        {"/", "3000000000U 2", "1500000000.0R"},
    });
    EXPECT_TRUE(std::isinf(real_value(apply_words("/", "1 0"))));
    EXPECT_TRUE(std::isinf(real_value(apply_words("/", "1 65536 65536"))));  // the product wraps to 0
    EXPECT_TRUE(std::isnan(real_value(apply_words("/", "0 0"))));
}

TEST_F(Numbers, ComparisonsByRepresentation) {
    check({
        {"<", "1 2 3", "t"},
        {"<", "1 3 2", "nil"},
        {"<", "1", "t"},
        {"<", "x", "t"},  // one argument is not looked at
        {"=", "1 1.0", "t"},
        {"=", "3000000000U 3000000000U", "t"},
        {">", "3000000000U 2147483647U", "t"},
        {">", "3000000000U 1", "t"},
        {"<", "-1 8388607L", "t"},
        {"<=", "1 1 2", "t"},
        {">=", "2 2 3", "nil"},
        {"/=", "1 2 1", "t"},
        {"/=", "1 1", "nil"},
        {"/=", "4294967295U 4294967295U", "nil"},
    });
}

TEST_F(Numbers, MaxAndMin) {
    check({
        {"max", "1 2.0 3", "3.0R"},
        {"max", "1 5 3", "5"},
        {"min", "4 3000000000U", "4"},
        {"max", "4 3000000000U", "3000000000U"},
        {"max", "-1 8388607L", "8388607L"},
        {"min", "3000000000U 2147483647U", "2147483647U"},
        {"min", "1.5 1", "1.0R"},
        {"max", "7", "7"},
    });
}

TEST_F(Numbers, NoArgumentAndWrongTypes) {
    check_errors({
        {"<", "", ERR_NO_ARGUMENT, "nil"},
        {"max", "", ERR_NO_ARGUMENT, "nil"},
        {"+", "1 x", ERR_TYPE, "x"},
        {"*", "2 3000000000U", ERR_TYPE, "3000000000U"},
        {"quotient", "3000000000U 2", ERR_TYPE, "3000000000U"},
        {"bit-and", "1 2.0", ERR_TYPE, "2.0R"},
        {"even?", "\"2\"", ERR_TYPE, "\"2\""},
        {"-", "x 1", ERR_TYPE, "x"},
        {"-", "", ERR_TYPE, "nil"},
        {"/", "", ERR_TYPE, "nil"},
    });
}

TEST_F(Numbers, NonNumbersAfterARealRaiseErrorTwo) {
    check_errors({
        {"+", "1.5 x", ERR_TYPE, "x"},
        {"+", "3000000000U x", ERR_TYPE, "x"},
        {"*", "1.5 \"s\"", ERR_TYPE, "\"s\""},
        {"-", "1.5 x", ERR_TYPE, "x"},
        {"/", "1 2.0 x", ERR_TYPE, "x"},
        {"<", "1.5 x", ERR_TYPE, "x"},
        {"max", "x 1.5", ERR_TYPE, "x"},
        {"zero?", "x", ERR_TYPE, "x"},
        {"abs", "x", ERR_TYPE, "x"},
        {"floor", "x", ERR_TYPE, "x"},
        {"sqrt", "x", ERR_TYPE, "x"},
        {"modulo", "1.5 x", ERR_TYPE, "x"},
    });
}

TEST_F(Numbers, IntegerDivisions) {
    check({
        {"quotient", "-7 2", "-3"},
        {"quotient", "7 -1", "-7"},
        {"quotient", "-2147483648L -1", "2147483648U"},
        {"modulo", "-7 2", "1"},
        {"modulo", "7 -2", "-1"},
        {"modulo", "7 2", "1"},
        {"modulo", "-2147483648L -1", "0"},
        {"modulo", "7.5 2", "1.5R"},
        {"modulo", "-7.5 2", "0.5R"},
        {"remainder", "-7 2", "-1"},
        {"remainder", "-2147483648L -1", "0"},
        {"remainder", "7.5 2", "1.5R"},
        {"relate", "1 2", "-1"},
        {"relate", "8388607L 2", "1"},
        {"relate", "3 3", "0"},
        {"abs", "-5", "5"},
        {"abs", "-8388608L", "8388608L"},
        {"abs", "-2147483648L", "-2147483648L"},
        {"abs", "-2.5", "2.5R"},
        {"abs", "3000000000U", "3000000000.0R"},
        {"even?", "-4", "t"},
        {"odd?", "-3", "t"},
    });
    check_errors({
        {"quotient", "7 0", ERR_DIVISION_BY_ZERO, "nil"},
        {"modulo", "7 0", ERR_DIVISION_BY_ZERO, "nil"},
        {"modulo", "7 0.0", ERR_DIVISION_BY_ZERO, "nil"},
        {"remainder", "7 0", ERR_DIVISION_BY_ZERO, "nil"},
    });
}

TEST_F(Numbers, RoundingAndMaths) {
    check({
        {"floor", "-2.5", "-3"},
        {"ceiling", "2.1", "3"},
        {"truncate", "-2.7", "-2"},
        {"round", "2.5", "3"},
        {"round", "-2.5", "-2"},
        {"floor", "7 2", "3"},
        {"round", "7 2", "4"},
        {"floor", "8388607L", "8388607L"},
        {"round", "8388607L", "8388607L"},
        {"floor", "3000000000U", "-1294967296L"},  // the low 32 bits of the rounded double
        {"round-float", "3.14159 2", "3.14R"},
        {"round-float", "2.5", "3.0R"},
        {"round-float", "1234 -2", "1200.0R"},
        {"interpolate", "0 10 0.25", "2.5R"},
        {"interpolate", "0 10 0.25 t", "3"},
        {"progressive-growth", "0", "1"},
        {"progressive-growth", "10", "15"},
        {"progressive-growth", "3", "5"},
        {"sqrt", "4", "2.0R"},
        {"expt", "2 10", "1024.0R"},
        {"atan", "1 1", "0.785398163397448R"},
        {"exp", "0", "1.0R"},
    });
}

TEST_F(Numbers, BitsAndPredicates) {
    check({
        {"bit-test", "5 2", "t"},
        {"bit-test", "5 1", "nil"},
        {"bit-set", "0 33", "2"},
        {"bit-set", "0 31", "-2147483648L"},
        {"bit-clear", "7 1", "5"},
        {"bit-not", "0", "-1"},
        {"bit-xor", "8388607L 8388607L", "0"},
        {"bit-or", "8388608L 1", "8388609L"},
        {"rational?", "1", "nil"},
        {"number?", "1.5", "t"},
        {"number?", "3000000000U", "nil"},
        {"integer?", "8388607L", "t"},
        {"inexact?", "\"x\"", "t"},
        {"inexact?", "3000000000U", "t"},
        {"exact?", "1.0", "nil"},
        {"zero?", "0.0", "t"},
        {"negative?", "-8388608L", "t"},
        {"positive?", "3000000000U", "t"},
    });
}

// The generator is one program-wide sequence; the tick count decides how
// many draws random discards first.
TEST_F(Numbers, RandomFollowsTheSharedGenerator) {
    static uint32_t ticks = 0;
    seam::SeamGuard<uint32_t (*)()> clock(seam::tick_ms, [] { return ticks; });
    uint32_t saved = random_state;
    random_state = 1;
    // state 1 -> 2745024, draw (2745024 >> 16) & 0x7FFF = 41; then 18467.
    EXPECT_EQ(random_draw(), 41u);
    EXPECT_EQ(random_draw(), 18467u);
    random_state = 1;
    ticks = 64;  // one draw discarded: the second draw is used
    EXPECT_EQ(show(call("random", num(32767))), "18467");
    random_state = 1;
    ticks = 0;
    EXPECT_EQ(show(call("random", num(10))), "0");  // 41 / (32767 / 10) = 0
    for (int i = 0; i < 200; ++i) {
        int32_t r = fixnum_payload(call("random", num(7)));
        ASSERT_TRUE(r >= 0 && r < 7) << r;
    }
    random_state = saved;
    Value zero = num(0), minus = num(-3), big = num(40000);
    expect_error(ERR_TYPE, zero, [&] { call("random", zero); });
    expect_error(ERR_TYPE, minus, [&] { call("random", minus); });
    expect_error(ERR_TYPE, big, [&] { call("random", big); });  // its low 16 bits read as negative
}
