// Searching lists: membership, associations, property lists, removal and
// the predicates over lists. An optional key function is applied to each
// element first; an optional test is called as (test item keyed-element);
// without one the comparison is equal? with the item first.
#include <climits>

#include "core/eval.h"
#include "core/memory.h"
#include "core/registration.h"
#include "library/equality.h"
#include "library/list_primitives.h"
#include "library/lists.h"

namespace tolvar {

static Value keyed(Value key, Value element) { return key != nil ? apply_value(key, element) : element; }

bool list_item_matches(Value item, Value element, Value key, Value test) {
    Value k = keyed(key, element);
    if (test != nil) return apply_value(test, item, k) != nil;
    return values_equal(item, k);
}

Value list_memq(Value item, Value list) {
    for (; is_pair(list); list = cdr(list)) {
        if (car(list) == item) return list;
    }
    return nil;
}

Value list_memv(Value item, Value list) {
    for (; is_pair(list); list = cdr(list)) {
        if (values_eqv(car(list), item)) return list;
    }
    return nil;
}

Value list_member(Value item, Value list, Value key, Value test) {
    for (; is_pair(list); list = cdr(list)) {
        if (list_item_matches(item, car(list), key, test)) return list;
    }
    return nil;
}

Value list_position(Value item, Value list, Value key, Value test, Value start) {
    uint32_t skipped = start == nil ? 0 : value_to_ulong(start);
    int32_t index = skipped > INT32_MAX ? INT32_MAX : static_cast<int32_t>(skipped);
    for (list = list_nthcdr(list, index); is_pair(list); list = cdr(list), ++index) {
        if (list_item_matches(item, car(list), key, test)) return long_to_value(index);
    }
    return nil;
}

Value assq(Value key, Value alist) {
    for (; is_pair(alist); alist = cdr(alist)) {
        Value entry = car(alist);
        if (is_pair(entry) && car(entry) == key) return entry;
    }
    return nil;
}

static Value assv(Value key, Value alist) {
    for (; is_pair(alist); alist = cdr(alist)) {
        Value entry = car(alist);
        if (is_pair(entry) && values_eqv(car(entry), key)) return entry;
    }
    return nil;
}

Value assoc(Value key, Value alist, Value key_function, Value test) {
    for (; is_pair(alist); alist = cdr(alist)) {
        Value entry = car(alist);
        if (is_pair(entry) && list_item_matches(key, car(entry), key_function, test)) return entry;
    }
    return nil;
}

// The key pair after this key's value, or nil.
static Value next_key(Value key_pair) {
    Value value_pair = cdr(key_pair);
    return is_pair(value_pair) ? cdr(value_pair) : nil;
}

Value plist_tail(Value key, Value plist) {
    for (; is_pair(plist); plist = next_key(plist)) {
        if (car(plist) == key) return plist;
    }
    return nil;
}

Value list_delq(Value item, Value list) {
    if (!is_pair(list)) return list;
    if (car(list) == item) return cdr(list);
    for (Value prev = list; is_pair(cdr(prev)); prev = cdr(prev)) {
        Value pair = cdr(prev);
        if (car(pair) == item) {
            set_cdr_raw(prev, cdr(pair));
            break;
        }
    }
    return list;
}

static Value p_memq(Value item, Value list) { return list_memq(item, list); }
static Value p_memv(Value item, Value list) { return list_memv(item, list); }
static Value p_member(Value item, Value list, Value key, Value test) { return list_member(item, list, key, test); }

static Value p_find(Value item, Value list, Value key, Value test) {
    Value tail = list_member(item, list, key, test);
    return is_pair(tail) ? car(tail) : nil;
}

static Value p_assq(Value key, Value alist) { return assq(key, alist); }
static Value p_assv(Value key, Value alist) { return assv(key, alist); }
static Value p_assoc(Value key, Value alist, Value key_function, Value test) {
    return assoc(key, alist, key_function, test);
}

static Value p_associate(Value key, Value value, Value alist) {
    Value entry = assv(key, alist);
    if (entry == nil) return cons(cons(key, value), alist);
    set_cdr_raw(entry, value);
    return alist;
}

static Value p_getprop(Value key, Value plist) { return plist_tail(key, plist); }

static Value p_getf(Value key, Value plist, Value fallback) {
    Value tail = plist_tail(key, plist);
    return tail == nil ? fallback : plist_value(tail);
}

static Value p_remprop(Value key, Value plist) {
    Value before = nil;  // the value pair of the entry before
    for (Value l = plist; is_pair(l); l = next_key(l)) {
        if (car(l) == key) {
            if (before == nil) return next_key(l);
            set_cdr_raw(before, next_key(l));
            return plist;
        }
        before = cdr(l);
        if (!is_pair(before)) break;
    }
    return plist;
}

static Value p_for_each_property(Value function, Value plist) {
    for (; is_pair(plist); plist = next_key(plist)) apply_value(function, car(plist), plist_value(plist));
    return no_value;
}

// The pair before the first match (nil when the head matches), and the
// match itself (nil when none).
struct Match {
    Value before = nil;
    Value pair = nil;
};

static Match first_match(Value item, Value list, Value key, Value test) {
    Match m;
    for (Value l = list; is_pair(l); m.before = l, l = cdr(l)) {
        if (list_item_matches(item, car(l), key, test)) {
            m.pair = l;
            return m;
        }
    }
    m.before = nil;
    return m;
}

// Only the first match goes. The copy shares the argument's pairs after the
// match; without a match the argument itself is the answer.
static Value p_remove(Value item, Value list, Value key, Value test) {
    Match m = first_match(item, list, key, test);
    if (m.pair == nil) return list;
    ListBuilder copy;
    for (Value l = list; l != m.pair; l = cdr(l)) copy.add(car(l));
    copy.finish(cdr(m.pair));
    return copy.list();
}

static Value p_remove_in_place(Value item, Value list, Value key, Value test) {
    Match m = first_match(item, list, key, test);
    if (m.pair == nil) return list;
    if (m.before == nil) return cdr(m.pair);
    set_cdr_raw(m.before, cdr(m.pair));
    return list;
}

static Value p_remove_tail(Value pair, Value list) {
    if (!is_pair(pair) || !is_pair(list)) return list;
    if (list == pair) return cdr(list);
    for (Value prev = list; is_pair(cdr(prev)); prev = cdr(prev)) {
        if (cdr(prev) == pair) {
            set_cdr_raw(prev, cdr(pair));
            break;
        }
    }
    return list;
}

static Value p_replace(Value item, Value replacement, Value list) {
    for (Value l = list; is_pair(l); l = cdr(l)) {
        if (values_equal(item, car(l))) {
            set_car_raw(l, replacement);
            break;
        }
    }
    return list;
}

static bool satisfies(Value predicate, Value element, Value key) {
    return apply_value(predicate, keyed(key, element)) != nil;
}

static Value p_collect_if(Value predicate, Value list, Value key) {
    ListBuilder result;
    for (; is_pair(list); list = cdr(list)) {
        if (satisfies(predicate, car(list), key)) result.add(car(list));
    }
    return result.list();
}

static Value p_count_if(Value predicate, Value list, Value key) {
    int32_t n = 0;
    for (; is_pair(list); list = cdr(list)) {
        if (satisfies(predicate, car(list), key)) ++n;
    }
    return long_to_value(n);
}

static Value p_find_if(Value predicate, Value list, Value key) {
    for (; is_pair(list); list = cdr(list)) {
        if (satisfies(predicate, car(list), key)) return car(list);
    }
    return nil;
}

static Value p_some(Value predicate, Value list) {
    for (; is_pair(list); list = cdr(list)) {
        Value answer = apply_value(predicate, car(list));
        if (answer != nil) return answer;
    }
    return nil;
}

static Value p_every(Value predicate, Value list) {
    for (; is_pair(list); list = cdr(list)) {
        if (apply_value(predicate, car(list)) == nil) return nil;
    }
    return t_object;
}

void register_list_search() {
    register_subr2("memq", p_memq);
    register_subr2("memv", p_memv);
    register_subr4("member", p_member);
    register_subr4("find", p_find);
    register_subr2("assq", p_assq);
    register_subr2("assv", p_assv);
    register_subr4("assoc", p_assoc);
    register_subr3("associate", p_associate);
    register_subr2("getprop", p_getprop);
    register_subr3("getf", p_getf);
    register_subr2("remprop!", p_remprop);
    register_subr2("for-each-property", p_for_each_property);
    register_subr4("remove", p_remove);
    register_subr4("remove!", p_remove_in_place);
    register_subr2("remove-tail!", p_remove_tail);
    register_subr3("replace!", p_replace);
    register_subr3("collect-if", p_collect_if);
    register_subr3("count-if", p_count_if);
    register_subr3("find-if", p_find_if);
    register_subr2("some", p_some);
    register_subr2("every", p_every);
}

}  // namespace tolvar
