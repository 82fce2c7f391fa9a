// Native list routines. A list is nil or a pair whose cdr is a list; the
// walkers stop at the first tail that is not a pair, so an improper list is
// read as far as its pairs go.
#pragma once

#include <cstdint>

#include "core/list_builder.h"
#include "core/value.h"

namespace tolvar {

// The car or cdr of any pair cell; nil for nil; error 2 for other values.
Value car_safe(Value v);
Value cdr_safe(Value v);

// Follows n cdrs, stopping early at the end; n <= 0 answers the list.
Value list_nthcdr(Value list, int32_t n);
// Element n from 0, nil past the end.
Value list_nth(Value list, int32_t n);
// The element n places before the last (0 = the last); nil when the list
// has n elements or fewer.
Value list_nth_from_end(Value list, int32_t n);
int32_t list_length(Value list);
// The last element; nil for nil.
Value list_last(Value list);

Value list_memq(Value item, Value list);
Value list_memv(Value item, Value list);
// With a key function (or nil) applied to each element and a test (or nil:
// equal?) called as (test item keyed-element).
Value list_member(Value item, Value list, Value key, Value test);
// The index (an integer value) of the first matching element at or after
// start (nil: 0), counted from the head; nil when none matches.
Value list_position(Value item, Value list, Value key, Value test, Value start);
bool list_item_matches(Value item, Value element, Value key, Value test);

Value assq(Value key, Value alist);
Value assoc(Value key, Value alist, Value key_function, Value test);
// The tail of a property list that starts at the key (keys by identity).
Value plist_tail(Value key, Value plist);
// The value of the key that starts such a tail; nil when it has none.
inline Value plist_value(Value tail) { return is_pair(cdr(tail)) ? car(cdr(tail)) : nil; }

Value list_reverse(Value list);
// The list reversed by turning its pairs around (reverse!).
Value list_reverse_in_place(Value list);
Value list_copy_tree(Value v);
// Removes the first element identical to the item, in place.
Value list_delq(Value item, Value list);

// A fresh list of the values of an argument vector closed by end_marker,
// and the concatenation of the lists of one.
Value list_from_vector(const Value* values);
Value append_from_vector(const Value* lists);
template <typename... A> Value list_from_args(A... values) {
    const Value vector[] = {static_cast<Value>(values)..., end_marker};
    return list_from_vector(vector);
}
template <typename... A> Value append_from_args(A... lists) {
    const Value vector[] = {static_cast<Value>(lists)..., end_marker};
    return append_from_vector(vector);
}

}  // namespace tolvar
