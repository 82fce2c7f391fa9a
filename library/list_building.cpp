// Building lists: cons, list, cons-list, append, append!, add, partition
// and the counting loops.
#include <vector>

#include "core/errors.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/registration.h"
#include "library/equality.h"
#include "library/list_primitives.h"
#include "library/lists.h"

namespace tolvar {

Value list_from_vector(const Value* values) { return vector_to_list(values); }

// Every list before the last non-nil one is copied; that one is shared.
Value append_from_vector(const Value* lists) {
    const Value* shared = nullptr;
    for (const Value* p = lists; *p != end_marker; ++p) {
        if (*p != nil) shared = p;
    }
    if (!shared) return nil;
    ListBuilder result;
    for (const Value* p = lists; p != shared; ++p) {
        for (Value l = *p; is_pair(l); l = cdr(l)) result.add(car(l));
    }
    result.finish(*shared);
    return result.list();
}

static Value p_cons(Value a, Value b) { return cons(a, b); }
static Value p_list(Value* values) { return list_from_vector(values); }

static Value p_cons_list(Value* values) {
    if (values[0] == end_marker) return nil;
    const Value* last = last_argument(values);
    ListBuilder result;
    for (const Value* p = values; p != last; ++p) result.add(*p);
    result.finish(*last);
    return result.list();
}

static Value p_append(Value* lists) { return append_from_vector(lists); }

static Value p_append_in_place(Value* lists) {
    Value result = nil, last = nil;
    for (; *lists != end_marker; ++lists) {
        Value l = *lists;
        if (l == nil) continue;
        if (result == nil) result = l;
        else if (is_pair(last)) set_cdr_raw(last, l);
        last = last_pair_of(l);
    }
    return result;
}

static Value p_add(Value item, Value list) { return list_memq(item, list) != nil ? list : cons(item, list); }

// One group (k e1 e2 ...) per group key, in order; each element joins the
// first group whose key is equal? to its key; the others are dropped.
static Value p_partition(Value list, Value group_keys, Value key) {
    ListBuilder groups;
    std::vector<Value> group_ends;  // the last pair of each group, reachable from groups
    for (Value k = group_keys; is_pair(k); k = cdr(k)) {
        Value group = cons(car(k), nil);
        groups.add(group);
        group_ends.push_back(group);
    }
    for (Value l = list; is_pair(l); l = cdr(l)) {
        Value element = car(l);
        Value keyed = key != nil ? apply_value(key, element) : element;
        size_t i = 0;
        Value g = groups.list();
        for (; is_pair(g); g = cdr(g), ++i) {
            if (values_equal(keyed, car(car(g)))) break;
        }
        if (!is_pair(g)) continue;
        Value end = cons(element, nil);
        set_cdr_raw(group_ends[i], end);
        group_ends[i] = end;
    }
    return groups.list();
}

// from to function [down]: the counter steps by one toward to, inclusive,
// and is handed over as an integer of its low 24 bits.
template <typename Each> static void count(Value from, Value to, Value down, Each each) {
    int64_t i = value_to_long(from);
    int64_t last = value_to_long(to);
    int64_t step = down != nil ? -1 : 1;
    for (; step > 0 ? i <= last : i >= last; i += step) each(make_fixnum(static_cast<int32_t>(i)));
}

static Value p_for(Value from, Value to, Value function, Value down) {
    count(from, to, down, [&](Value i) { apply_value(function, i); });
    return no_value;
}

static Value p_for_collect(Value from, Value to, Value function, Value down) {
    ListBuilder results;
    count(from, to, down, [&](Value i) { results.add(apply_value(function, i)); });
    return results.list();
}

void register_list_building() {
    register_subr2("cons", p_cons);
    register_subr_rest0("list", p_list);
    register_subr_rest0("cons-list", p_cons_list);
    register_subr_rest0("append", p_append);
    register_subr_rest0("append!", p_append_in_place);
    register_subr2("add", p_add);
    register_subr3("partition", p_partition);
    register_subr4("for", p_for);
    register_subr4("for-collect", p_for_collect);
}

}  // namespace tolvar
