// The set primitives. Element e of the first list matches element f of the
// second when (test (key e) (key f)) is not nil, or, without a test, when
// (key e) and (key f) are equal?.
#include "core/eval.h"
#include "core/memory.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "library/lists.h"
#include "library/modules.h"

namespace tolvar {

static Value keyed(Value key, Value element) { return key != nil ? apply_value(key, element) : element; }

static bool in_set(Value element, Value set, Value key, Value test) {
    // The element goes through the key here, once; the key is handed on as well for the members of
    // the set.
    return list_member(keyed(key, element), set, key, test) != nil;
}

// An empty first list is included in everything, and the walk stops at the first element without a
// match.
static bool includes(Value list1, Value list2, Value key, Value test) {
    for (; is_pair(list1); list1 = cdr(list1)) {
        if (!in_set(car(list1), list2, key, test)) return false;
    }
    return true;
}

static Value p_include(Value list1, Value list2, Value key, Value test) {
    return truth(includes(list1, list2, key, test));
}

static Value p_equal_set(Value list1, Value list2, Value key, Value test) {
    // Inclusion both ways ignores order and repetition, so (1 1 2) equals (2 1). The second pass
    // also swaps the roles of the lists in the calls of the test.
    return truth(includes(list1, list2, key, test) && includes(list2, list1, key, test));
}

// Unlinks, in place, every element that matches one before it.
static Value remove_duplicates(Value list, Value key, Value test) {
    // Keeps the list reachable while the key and the test run. The first cell is never unlinked,
    // so head is also the result.
    RootedValue head(list);
    for (Value p = list; is_pair(p); p = cdr(p)) {
        Value k = keyed(key, car(p));
        Value previous = p;
        while (is_pair(cdr(previous))) {
            Value q = cdr(previous);
            // After an unlink previous stays put, because its new neighbour has not been tested
            // yet: in (1 1 1 2) both later 1s go before previous moves on to 2.
            if (list_item_matches(k, car(q), key, test)) set_cdr_raw(previous, cdr(q));
            else previous = q;
        }
    }
    return head;
}

static Value p_make_set(Value list, Value key, Value test, Value in_place) {
    // remove_duplicates rewrites cdrs, so without in_place it must work on a copy or the caller's
    // list would change.
    if (!is_true_value(in_place)) list = copy_list(list);
    return remove_duplicates(list, key, test);
}

static Value p_intersection(Value list1, Value list2, Value key, Value test) {
    ListBuilder kept;
    for (; is_pair(list1); list1 = cdr(list1)) {
        // Order and repetition follow the first list: (1 1 2) with (1) gives (1 1).
        if (in_set(car(list1), list2, key, test)) kept.add(car(list1));
    }
    return kept.list();
}

static Value p_union(Value list1, Value list2, Value key, Value test) {
    RootedValue first(copy_list(list1));
    // Both operands are copies, since the joining and the unlinking alter cells. Duplicates inside
    // one list go too: (1 1 2) and (2 3) give (1 2 3).
    Value both = nconc2(first, copy_list(list2));
    return remove_duplicates(both, key, test);
}

static Value p_difference(Value list1, Value list2, Value key, Value test) {
    // This answers list1 itself, not a copy, so changing the result in place changes the argument.
    if (list2 == nil) return list1;
    ListBuilder kept;
    for (; is_pair(list1); list1 = cdr(list1)) {
        if (!in_set(car(list1), list2, key, test)) kept.add(car(list1));
    }
    return kept.list();
}

void sets_module_init() {
    register_subr4("include?", p_include);
    register_subr4("equal-set?", p_equal_set);
    register_subr4("make-set", p_make_set);
    register_subr4("intersection", p_intersection);
    register_subr4("union", p_union);
    register_subr4("difference", p_difference);
}

}  // namespace tolvar
