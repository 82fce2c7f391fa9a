// sort against a model of its partition algorithm: the order of equal keys
// is observable, so every tie must land where the algorithm puts it.
#include <climits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/collector.h"
#include "core/handles.h"
#include "library/sort.h"
#include "tests/support/library_test.h"

using namespace tolvar;
using tolvar::test::expect_error;

namespace {

// The model: the same partition step, written on its own, recursing into
// both parts (the order in which the parts are sorted does not change the
// result).
using Item = std::pair<int, int>;  // key, identity

void model_sort(std::vector<Item>& e, int lo, int hi) {
    if (hi - lo <= 1) return;
    std::swap(e[lo + (hi - lo) / 2], e[lo]);
    const int pivot = lo;
    int i = lo, j = hi;
    while (true) {
        do ++i;
        while (i < hi && e[i].first < e[pivot].first);
        do --j;
        while (j > lo && !(e[j].first < e[pivot].first));
        if (i >= j) break;
        std::swap(e[i], e[j]);
    }
    if (j == lo) {
        model_sort(e, lo + 1, hi);
        return;
    }
    std::swap(e[lo], e[j]);
    model_sort(e, lo, j);
    model_sort(e, j + 1, hi);
}

std::vector<Item> model(std::vector<Item> items) {
    model_sort(items, 0, static_cast<int>(items.size()));
    return items;
}

bool key_before(const SortEntry& a, const SortEntry& b, void*) { return fixnum_payload(a.key) < fixnum_payload(b.key); }

int nesting_seen = 0;
Value inner_sorted_symbol() { return intern_copy("inner-sorted", no_value); }

// A predicate that sorts again before it answers.
Value sorting_less(Value a, Value b) {
    int depth = 0;
    for (SortWork* s = active_sorts; s; s = s->outer()) ++depth;
    Value inner = sort_list(symbol_global_value(intern_copy("<", no_value)),
                            list_from_args(make_fixnum(3), make_fixnum(1), make_fixnum(2)), nil, nil);
    int inner_depth = 0;
    for (SortWork* s = active_sorts; s; s = s->outer()) ++inner_depth;
    if (inner_depth == depth) nesting_seen = depth;
    set_symbol_global_value(inner_sorted_symbol(), inner);
    return fixnum_payload(a) < fixnum_payload(b) ? t_object : nil;
}

// Collects and reuses the freed cells before it compares: keys made by the
// key function live only in the sort's work block.
Value collecting_less(Value a, Value b) {
    collect_garbage(0);
    for (int i = 0; i < 50; ++i) cons(make_fixnum(-1), make_fixnum(-1));
    return value_to_long(a) < value_to_long(b) ? t_object : nil;
}

Value failing_less(Value a, Value b) {
    if (fixnum_payload(a) == 7) raise_error(ERR_TYPE, a);
    if (fixnum_payload(b) == 7) raise_error(ERR_TYPE, b);
    return nil;
}

}  // namespace

class Sort : public tolvar::test::RoomyLibraryTest {
protected:
    static Value function(Subr2 f) { return make_primitive_cell(reinterpret_cast<NativeFunction>(f), 2, T_PRIMITIVE); }

    // (key . identity) pairs sorted by `<` on their car.
    static std::vector<Item> sorted_by_primitive(const std::vector<Item>& items) {
        Value l = nil;
        for (auto it = items.rbegin(); it != items.rend(); ++it) l = cons(cons(make_fixnum(it->first), make_fixnum(it->second)), l);
        Value sorted = call("sort", global("<"), l, global("car"));
        std::vector<Item> out;
        for (; is_pair(sorted); sorted = cdr(sorted)) {
            out.push_back({fixnum_payload(car(car(sorted))), fixnum_payload(cdr(car(sorted)))});
        }
        return out;
    }
};

TEST_F(Sort, TiesLandWhereThePartitionPutsThem) {
    // Worked by hand through the partition steps.
    EXPECT_EQ(sorted_by_primitive({{1, 0}, {0, 1}, {1, 2}, {0, 3}}), (std::vector<Item>{{0, 1}, {0, 3}, {1, 2}, {1, 0}}));
    EXPECT_EQ(sorted_by_primitive({{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}}),
              (std::vector<Item>{{5, 2}, {5, 3}, {5, 1}, {5, 4}, {5, 0}}));
    EXPECT_EQ(sorted_by_primitive({{3, 0}, {1, 1}, {2, 2}, {1, 3}, {3, 4}, {2, 5}, {1, 6}}),
              (std::vector<Item>{{1, 3}, {1, 6}, {1, 1}, {2, 5}, {2, 2}, {3, 4}, {3, 0}}));
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        int n = static_cast<int>(rng() % 40);
        int spread = 1 + static_cast<int>(rng() % 6);
        std::vector<Item> items;
        for (int i = 0; i < n; ++i) items.push_back({static_cast<int>(rng() % spread), i});
        ASSERT_EQ(sorted_by_primitive(items), model(items)) << "round " << round;
    }
}

TEST_F(Sort, ThePrimitive) {
    Value three_one_two = list(num(3), num(1), num(2));
    EXPECT_EQ(show(call("sort", global("<"), three_one_two)), "(1 2 3)");
    EXPECT_EQ(show(three_one_two), "(3 1 2)");  // the argument is not modified
    EXPECT_EQ(show(call("sort", global("<"), list(num(3), num(1), num(3), num(2)), nil, global("="))), "(1 2 3)");
    EXPECT_EQ(call("sort", global("<"), nil, nil, global("=")), nil);
    Value pairs = list(cons(num(1), sym("a")), cons(num(3), sym("b")));
    EXPECT_EQ(show(call("sort", global(">"), pairs, global("car"))), "((3 . b) (1 . a))");
    // The first of every run of duplicates stays: the partition leaves
    // (2 . z) before (2 . x).
    Value ties = list(cons(num(2), sym("x")), cons(num(1), sym("y")), cons(num(2), sym("z")));
    EXPECT_EQ(show(call("sort", global("<"), ties, global("car"), global("="))), "((1 . y) (2 . z))");
}

TEST_F(Sort, KeysSurviveCollectionsWhileTheSortRuns) {
    Value l = nil;
    for (int i = 0; i < 30; ++i) l = cons(long_to_value(9000000 + (i * 7) % 30), l);
    Value sorted = call("sort", function(collecting_less), l, global("-"));  // keys: fresh longs
    int previous = INT32_MAX;
    int count = 0;
    for (; is_pair(sorted); sorted = cdr(sorted), ++count) {
        int v = value_to_long(car(sorted));
        EXPECT_LT(v, previous);
        previous = v;
    }
    EXPECT_EQ(count, 30);
}

TEST_F(Sort, MoreThan32767Entries) {
    // Index width, not collection, is what this shows: the stress mode is
    // off for it.
    uint32_t stress = gc_stress_interval;
    gc_stress_interval = 0;
    rearm_gc_stress();
    const int n = 40000;
    std::mt19937 rng(7);
    std::vector<Item> items;
    std::vector<SortEntry> entries;
    for (int i = 0; i < n; ++i) {
        int key = static_cast<int>(rng() % 1000);
        items.push_back({key, i});
        entries.push_back({make_fixnum(i), make_fixnum(key)});
    }
    partition_sort(entries.data(), n, key_before, nullptr);
    std::vector<Item> expected = model(items);
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(fixnum_payload(entries[i].element), expected[i].second) << i;
    }
    // And through the primitive, with the key function applied to every element.
    std::vector<Item> some(items.begin(), items.begin() + 33000);
    EXPECT_EQ(sorted_by_primitive(some), model(some));
    gc_stress_interval = stress;
    rearm_gc_stress();
}

TEST_F(Sort, APredicateMaySortAgain) {
    Value l = list(num(5), num(2), num(9), num(1));
    EXPECT_EQ(show(call("sort", function(sorting_less), l)), "(1 2 5 9)");
    EXPECT_EQ(nesting_seen, 1);  // the inner sort had its own block and was gone after
    EXPECT_EQ(show(symbol_global_value(inner_sorted_symbol())), "(1 2 3)");
    EXPECT_EQ(active_sorts, nullptr);
}

TEST_F(Sort, AnErrorReleasesTheWorkBlock) {
    uint32_t bytes_before = handle_bytes;
    expect_error(ERR_TYPE, num(7), [&] { call("sort", function(failing_less), list(num(1), num(7), num(3))); });
    EXPECT_EQ(active_sorts, nullptr);
    EXPECT_EQ(handle_bytes, bytes_before);
}

TEST_F(Sort, TheCollectorSeesEveryEntryOfEverySort) {
    static std::vector<Value> marked;
    marked.clear();
    SortWork outer(2);
    outer.entries()[0] = {num(1), num(10)};
    outer.entries()[1] = {num(2), num(20)};
    {
        SortWork inner(1);
        inner.entries()[0] = {num(3), num(30)};
        mark_sort_work([](Value v) { marked.push_back(v); });
        EXPECT_EQ(marked.size(), 6u);
        EXPECT_EQ(inner.outer(), &outer);
    }
    EXPECT_EQ(active_sorts, &outer);
}
