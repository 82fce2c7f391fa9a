// The list primitives: main paths, sharing and destruction, errors, and the
// reserved cell behind nil.
#include <functional>

#include "core/memory.h"
#include "library/equality.h"
#include "library/lists.h"
#include "tests/support/library_test.h"

using namespace tolvar;
using tolvar::test::expect_error;

// Calls the list primitives by name and checks results in two ways: by printed form for contents,
// and by identity for which pairs were reused, copied or changed in place. Small native callbacks
// stand in for user functions; the recording one leaves its arguments in a global list and counts
// its calls, and the fixture resets both before each test. Error cases expect ERR_TYPE together
// with the offending argument. The last test skips the primitives and calls the native list
// routines directly.
static Value parity(Value x) { return intern_copy(fixnum_payload(x) % 2 ? "odd" : "even", no_value); }

// The arguments seen, newest first, kept in a global where the collector
// sees them.
static int calls = 0;
static Value recorded_symbol() { return intern_copy("recorded", no_value); }
static void set_recorded(Value v) { set_symbol_global_value(recorded_symbol(), v); }
static Value recorded() { return symbol_global_value(recorded_symbol()); }
// Arguments are consed on the front, so visits to 1, 2 and 3 leave (3 2 1). The counter is kept
// apart from the list, and clearing one does not clear the other.
static Value record_argument(Value x) {
    ++calls;
    set_recorded(cons(x, recorded()));
    return no_value;
}
// Gives nil for 1 and 20 for 2, so a caller looking for the first true result must pass over an
// element and then return the callback's value.
static Value above_one_times_ten(Value x) {
    return fixnum_payload(x) > 1 ? make_fixnum(fixnum_payload(x) * 10) : nil;
}

class Lists : public tolvar::test::LibraryTest {
protected:
    // The counter is static and outlives a test, so it is cleared here. The base set-up has to run
    // first, because the symbols and the global need a working system.
    void SetUp() override {
        LibraryTest::SetUp();
        calls = 0;
        set_recorded(nil);
        a = sym("a");
        b = sym("b");
        c = sym("c");
        d = sym("d");
    }
    // Wraps a native one-argument function in a primitive cell, the form in which the list
    // primitives can receive it as a value.
    static Value function(Subr1 f) { return make_primitive_cell(reinterpret_cast<NativeFunction>(f), 1, T_PRIMITIVE); }
    Value a = nil, b = nil, c = nil, d = nil;
    Value abcd() { return list(a, b, c, d); }

    // The cell behind nil, as memory set-up leaves it.
    static void expect_nil_cell_intact() {
        // A setter that took nil for a pair would overwrite these two words, so the tests that
        // risk it check them at the end.
        EXPECT_EQ(cell_at(0)->word0, 0xFFFFFFFFu);
        EXPECT_EQ(cell_at(0)->word1, 0xFFFFFFFFu);
    }
};

TEST_F(Lists, AccessAndComposition) {
    Value abc = list(a, b, c);
    // The calls run while the table is being built, so a row holds a finished result and the loop
    // merely prints and compares it.
    struct Case {
        Value result;
        const char* expected;
    } cases[] = {
        {call("car", nil), "nil"},
        {call("cdr", nil), "nil"},
        {call("cadr", nil), "nil"},
        {call("third", nil), "nil"},
        {call("pair?", nil), "nil"},
        {call("list?", nil), "t"},
        {call("atom?", nil), "t"},
        {call("atom?", abc), "nil"},
        {call("caddr", abc), "c"},
        {call("cdddr", abc), "nil"},
        {call("caadr", list(a, list(b))), "b"},
        {call("first", abc), "a"},
        {call("second", abc), "b"},
        {call("tenth", abc), "nil"},
        {call("list-ref", abc, num(3)), "nil"},
        {call("list-ref", abc, num(1)), "b"},
        {call("list-tail", abc, num(2)), "(c)"},
        {call("reversed-ref", abc, num(0)), "c"},
        {call("reversed-ref", abc, num(3)), "nil"},
        {call("length", abc), "3"},
        {call("last", abc), "c"},
        {call("last", nil), "nil"},
        {call("last-pair", nil), "nil"},
        {call("last-pair", abc), "(c)"},
        {call("butlast", abc), "(a b)"},
        {call("butlast", list(num(1))), "nil"},
        {call("subseq", abcd(), num(1), num(3)), "(b c)"},
        {call("subseq", abcd(), num(2)), "(c d)"},
        {call("subseq", abcd(), num(3), num(1)), "nil"},
        {call("length", cons(a, b)), "1"},  // an improper list is read as far as its pairs go
    };
    for (const Case& k : cases) EXPECT_EQ(show(k.result), k.expected);
    Value minus = num(-1);
    // The error must name the bad index rather than the list it was applied to.
    expect_error(ERR_TYPE, minus, [&] { call("list-ref", abc, minus); });
    Value five = num(5);
    expect_error(ERR_TYPE, five, [&] { call("car", five); });
    Value text = str("abc");
    expect_error(ERR_TYPE, text, [&] { call("cdr", text); });
}

TEST_F(Lists, BuildingAndSharing) {
    Value one = list(num(1)), two = list(num(2));
    // Empty arguments are skipped, even a trailing one: two is the last list with pairs, and it is
    // shared although nil follows it.
    Value appended = call("append", one, nil, two, nil);
    EXPECT_EQ(show(appended), "(1 2)");
    EXPECT_NE(appended, one);           // (1) is copied
    EXPECT_EQ(cdr(appended), two);      // (2) is shared
    EXPECT_EQ(call("append", nil, nil), nil);
    // The last argument becomes the tail, so a list there continues the result while a number
    // gives a dotted pair.
    EXPECT_EQ(show(call("cons-list", num(1), num(2), list(num(3)))), "(1 2 3)");
    EXPECT_EQ(show(call("cons-list", num(1), num(2))), "(1 . 2)");
    EXPECT_EQ(call("cons-list", a), a);
    EXPECT_EQ(call("cons-list"), nil);
    EXPECT_EQ(call("list"), nil);
    EXPECT_EQ(show(call("list", a, num(1), str("s"))), "(a 1 \"s\")");
    Value x = list(num(1)), y = list(num(2), num(3));
    // The leading nil has no pair to extend, so the result is x itself, whose last pair now points
    // at y.
    Value joined = call("append!", nil, x, nil, y);
    EXPECT_EQ(joined, x);
    EXPECT_EQ(show(x), "(1 2 3)");
    Value ab = list(a, b);
    // An element already present gives back the same list; a new one goes on the front.
    EXPECT_EQ(call("add", a, ab), ab);
    EXPECT_EQ(show(call("add", c, ab)), "(c a b)");
    Value l = abcd();
    Value single = list(a);
    // A list of one pair is its own reverse and comes back uncopied.
    EXPECT_EQ(call("reverse", single), single);
    Value reversed = call("reverse", l);
    EXPECT_EQ(show(reversed), "(d c b a)");
    EXPECT_EQ(show(l), "(a b c d)");
    // The last pair must be fetched before reverse! runs; afterwards it heads the list, and l is
    // left at the end.
    Value last = cdr(cdr(cdr(l)));
    EXPECT_EQ(call("reverse!", l), last);
    EXPECT_EQ(show(last), "(d c b a)");
    Value tree = list(a, list(b, c));
    Value copy = call("copy-tree", tree);
    EXPECT_TRUE(values_equal(copy, tree));
    // The inner list must be a new one too, which sets copy-tree apart from copy-list below.
    EXPECT_NE(car(cdr(copy)), car(cdr(tree)));
    Value flat = call("copy-list", tree);
    EXPECT_EQ(car(cdr(flat)), car(cdr(tree)));  // only the top level is copied
}

TEST_F(Lists, SearchesAndAssociations) {
    Value abc = list(a, b, c);
    EXPECT_EQ(call("memq", b, abc), cdr(abc));
    EXPECT_EQ(show(call("member", str("b"), list(str("a"), str("b")))), "(\"b\")");
    EXPECT_EQ(show(call("memv", real(2.0), list(real(1.0), real(2.0)))), "(2.0R)");
    // The two reals are separate objects, so memq misses what memv finds in the line above.
    EXPECT_EQ(call("memq", real(2.0), list(real(2.0))), nil);
    // The key function is applied to the elements, not to the item: 3 is compared with the car of
    // each, and the whole element (3) is returned.
    EXPECT_EQ(show(call("find", num(3), list(list(num(1)), list(num(3))), global("car"))), "(3)");
    // The test receives the item first: 2 < 1 and 2 < 2 fail, 2 < 3 holds, so the tail from 3 is
    // returned.
    EXPECT_EQ(show(call("member", num(2), list(num(1), num(2), num(3)), nil, global("<"))), "(3)");
    Value alist = list(cons(a, num(1)), cons(b, num(2)));
    EXPECT_EQ(show(call("assq", b, alist)), "(b . 2)");
    EXPECT_EQ(show(call("assoc", str("b"), alist)), "(b . 2)");  // equal?: a string and its symbol
    EXPECT_EQ(call("assv", c, alist), nil);
    EXPECT_EQ(show(call("associate", sym("x"), num(5), nil)), "((x . 5))");
    // A key already present has its pair changed in place, so the same list comes back; with an
    // empty list, as above, a new pair is made.
    EXPECT_EQ(call("associate", a, num(9), alist), alist);
    EXPECT_EQ(show(alist), "((a . 9) (b . 2))");
    Value plist = list(a, num(1), b, nil);
    EXPECT_EQ(show(call("getprop", b, plist)), "(b nil)");
    EXPECT_EQ(call("getprop", num(1), plist), nil);  // values are not keys
    // The key b is present with the value nil, so the default 7 is not used; c in the next call is
    // absent and gets it.
    EXPECT_EQ(call("getf", b, plist, num(7)), nil);
    EXPECT_EQ(show(call("getf", c, list(a, num(1)), num(7))), "7");
    // Removing the first key makes the result start at a later pair, so a caller must take the
    // returned list. Removing an inner key, as below, keeps the head.
    EXPECT_EQ(show(call("remprop!", a, list(a, num(1), b, num(2)))), "(b 2)");
    Value p2 = list(a, num(1), b, num(2), c, num(3));
    EXPECT_EQ(call("remprop!", b, p2), p2);
    EXPECT_EQ(show(p2), "(a 1 c 3)");
    EXPECT_EQ(call("remprop!", d, p2), p2);
}

TEST_F(Lists, RemovalShareAndDestroyAsTheyShould) {
    Value l = list(num(1), num(2), num(3), num(2));
    // One match is removed, not all: (1 2 3 2) becomes (1 3 2), with the later 2 still there.
    Value removed = call("remove", num(2), l);
    EXPECT_EQ(show(removed), "(1 3 2)");
    EXPECT_EQ(cdr(removed), cdr(cdr(l)));  // the pairs after the match are the argument's
    EXPECT_EQ(show(l), "(1 2 3 2)");
    EXPECT_EQ(call("remove", num(9), l), l);
    EXPECT_EQ(call("remove", num(1), l), cdr(l));
    EXPECT_EQ(call("remove!", num(2), l), l);
    EXPECT_EQ(show(l), "(1 3 2)");
    // Removing the head cannot be seen through l, which still names the old first pair; the result
    // is what follows it.
    EXPECT_EQ(call("remove!", num(1), l), cdr(l));
    Value m = list(a, b, c);
    Value tail = cdr(m);
    // The pair to remove is found by identity. tail is the pair holding b inside m, so b goes and
    // c stays.
    EXPECT_EQ(call("remove-tail!", tail, m), m);
    EXPECT_EQ(show(m), "(a c)");
    EXPECT_EQ(call("remove-tail!", m, m), cdr(m));
    // A fresh pair holding a is not a pair of m, so nothing is removed although m holds a too.
    EXPECT_EQ(call("remove-tail!", list(a), m), m);
    Value r = list(str("x"), str("y"));
    EXPECT_EQ(call("replace!", str("y"), num(0), r), r);
    EXPECT_EQ(show(r), "(\"x\" 0)");
}

TEST_F(Lists, PredicatesPartitionAndLoops) {
    Value odd = global("odd?");
    Value l = list(num(1), num(2), num(3), num(4));
    EXPECT_EQ(show(call("collect-if", odd, l)), "(1 3)");
    EXPECT_EQ(show(call("count-if", odd, l)), "2");
    EXPECT_EQ(show(call("find-if", global("even?"), l)), "2");
    EXPECT_EQ(show(call("collect-if", odd, list(list(num(2)), list(num(3))), global("car"))), "((3))");
    // The callback gives nil for 1 and 20 for 2, so the answer is that value, not the element 2.
    EXPECT_EQ(show(call("some", function(above_one_times_ten), list(num(1), num(2), num(3)))), "20");
    // With no element to fail the test, the answer is t.
    EXPECT_EQ(call("every", odd, nil), global("t"));
    EXPECT_EQ(call("every", odd, l), nil);
    // The callback's result picks the group, and the list of keys sets their order. A key left
    // out, as odd is in the next call, drops its elements.
    Value groups = call("partition", l, list(sym("odd"), sym("even")), function(parity));
    EXPECT_EQ(show(groups), "((odd 1 3) (even 2 4))");
    EXPECT_EQ(show(call("partition", l, list(sym("even")), function(parity))), "((even 2 4))");
    Value f = function(record_argument);
    EXPECT_EQ(call("for", num(1), num(3), f), no_value);
    EXPECT_EQ(show(recorded()), "(3 2 1)");
    set_recorded(nil);
    // The fourth argument makes the loop count down. It visits 3, 2, 1, which the newest-first
    // record shows as (1 2 3).
    call("for", num(3), num(1), f, global("t"));
    EXPECT_EQ(show(recorded()), "(1 2 3)");
    calls = 0;
    // Without the fourth argument a start above the end means no rounds at all, so the callback
    // must not run.
    call("for", num(3), num(1), f);
    EXPECT_EQ(calls, 0);
    // With one argument the subtraction primitive negates, and the results are collected in
    // visiting order.
    EXPECT_EQ(show(call("for-collect", num(1), num(3), global("-"))), "(-1 -2 -3)");
    set_recorded(nil);
    EXPECT_EQ(call("for-each-property", f, list(a, num(1), b, num(2))), no_value);
    // The callback gets the keys and not the values 1 and 2; b was seen last and so stands first.
    EXPECT_EQ(show(recorded()), "(b a)");
    Value str_x = str("x");
    expect_error(ERR_TYPE, str_x, [&] { call("for", str_x, num(3), f); });
}

TEST_F(Lists, TransposeAndChangeRank) {
    EXPECT_EQ(show(call("transpose", list(list(num(1), num(2)), list(num(3), num(4))))), "((1 3) (2 4))");
    Value row1 = list(num(1), num(2)), row2 = list(num(3), num(4));
    Value rows = list(row1, row2);
    // The rows' pairs are relinked into columns rather than copied, so the rows cannot be used
    // afterwards, and the outer list is left holding nil in both places.
    Value columns = call("transpose!", rows);
    EXPECT_EQ(show(columns), "((1 3) (2 4))");
    EXPECT_EQ(car(columns), row1);  // the first column runs through the first row's pairs
    EXPECT_EQ(show(rows), "(nil nil)");
    // Longer rows lose their extra elements; a shorter row gives nil.
    EXPECT_EQ(show(call("transpose", list(list(num(1), num(2)), list(num(3), num(4), num(5)), list(num(6))))),
              "((1 3 6) (2 4 nil))");
    EXPECT_EQ(show(call("transpose!", list(list(num(1), num(2)), list(num(3))))), "((1 3) (2 nil))");
    // The target index counts positions before the element is taken out, and the element lands in
    // front of the one at that index. Moving 0 to 3 in (a b c d) puts a before d, giving (b c a
    // d), and 1 to 2 changes nothing. A target past the end, such as 9, means last place.
    struct Case {
        int from, to;
        const char* expected;
    } cases[] = {
        {0, 3, "(b c a d)"}, {3, 0, "(d a b c)"}, {1, 2, "(a b c d)"}, {1, 1, "(a b c d)"},
        {0, 4, "(b c d a)"}, {2, 1, "(a c b d)"}, {0, 9, "(b c d a)"}, {3, 2, "(a b d c)"},
    };
    for (const Case& k : cases) {
        // Each row needs a fresh list, because change-rank! relinks the pairs it is given.
        EXPECT_EQ(show(call("change-rank!", abcd(), num(k.from), num(k.to))), k.expected) << k.from << " " << k.to;
    }
    // With no target the element goes to the end.
    EXPECT_EQ(show(call("change-rank!", abcd(), num(1))), "(a c d b)");
    Value l = abcd();
    EXPECT_EQ(call("change-rank!", l, num(2), num(0)), cdr(cdr(l)));  // the moved pair leads
    Value four = num(4), minus = num(-1);
    // Valid source indexes for four elements are 0 to 3, so 4 is the first refused; an empty list
    // has none, as the next call checks.
    expect_error(ERR_TYPE, four, [&] { call("change-rank!", abcd(), four, num(0)); });
    expect_error(ERR_TYPE, four, [&] { call("change-rank!", nil, four); });
    expect_error(ERR_TYPE, minus, [&] { call("change-rank!", abcd(), num(1), minus); });
    expect_nil_cell_intact();
}

TEST_F(Lists, SettersWriteOnlyIntoPairs) {
    Value l = list(a, b, c);
    // A setter returns the value stored, not the list.
    EXPECT_EQ(call("set-car!", l, d), d);
    // Being given cdr(l), set-first! changes the second element. The steps turn (a b c) into (d b
    // c), (d a c), (d a 3) and at last (d a 3 . 4).
    EXPECT_EQ(call("set-first!", cdr(l), a), a);
    EXPECT_EQ(call("set-third!", l, num(3)), num(3));
    EXPECT_EQ(call("set-cdr!", cdr(cdr(l)), num(4)), num(4));
    EXPECT_EQ(show(l), "(d a 3 . 4)");
    Value text = str("abc"), short_list = list(a);
    std::function<Value()> refused[] = {
        [&] { return call("set-car!", nil, a); },
        [&] { return call("set-cdr!", nil, a); },
        [&] { return call("set-second!", nil, a); },
    };
    for (auto& f : refused) expect_error(ERR_TYPE, nil, [&] { f(); });
    expect_error(ERR_TYPE, text, [&] { call("set-car!", text, a); });
    expect_error(ERR_TYPE, text, [&] { call("set-cdr!", text, a); });
    // The error names the list that was passed in, not the nil reached while walking towards the
    // tenth pair.
    expect_error(ERR_TYPE, short_list, [&] { call("set-tenth!", short_list, a); });
    expect_error(ERR_TYPE, short_list, [&] { call("set-second!", short_list, a); });
    // The cell behind this value is a real pair but its tag is T_FUNCTION, so the setter must
    // decide by the tag and not by what the cell holds.
    Value function_cell = make_value(T_FUNCTION, payload_of(cons(num(0), nil)));
    expect_error(ERR_TYPE, function_cell, [&] { call("set-cdr!", function_cell, a); });
    EXPECT_EQ(show(short_list), "(a)");
    expect_nil_cell_intact();
}

TEST_F(Lists, NativeRoutines) {
    Value l = list(a, b, c);
    // A negative count leaves the list whole, and a count past the end gives nil instead of an
    // error.
    EXPECT_EQ(list_nthcdr(l, -2), l);
    EXPECT_EQ(list_nthcdr(l, 5), nil);
    // Counting from the end starts at 0 for the last element, so 2 reaches the first of three.
    EXPECT_EQ(list_nth_from_end(l, 2), a);
    EXPECT_EQ(show(list_position(c, l, nil, nil, nil)), "2");
    // The search starts at index 1 and skips the first a, but the answer 2 is still counted from
    // the front of the list.
    EXPECT_EQ(show(list_position(a, list(a, b, a), nil, nil, num(1))), "2");
    EXPECT_EQ(list_position(sym("z"), l, nil, nil, nil), nil);
    EXPECT_EQ(show(nconc2(nil, l)), "(a b c)");
    EXPECT_EQ(show(append_from_args(list(a), nil, list(b))), "(a b)");
    EXPECT_EQ(show(list_delq(b, l)), "(a c)");
    EXPECT_EQ(list_delq(a, l), cdr(l));
    // The search steps by key and value: the first c is the value of a and is passed over, and the
    // tail starts at the second c, which is a key.
    EXPECT_EQ(show(plist_tail(c, list(a, c, c, d))), "(c d)");
    // A value that is not a pair comes back unchanged.
    EXPECT_EQ(last_pair_of(num(3)), num(3));
}
