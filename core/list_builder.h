// Building and joining fresh lists from native code: the list routines the
// evaluator and the form compiler need. A list is nil or a pair whose cdr is
// a list; the walkers stop at the first tail that is not a pair.
#pragma once

#include "core/value.h"

namespace tolvar {

// Builds a fresh list front to back.
class ListBuilder {
public:
    void add(Value v);
    Value list() const { return head_; }
    // Ends the list with tail instead of nil.
    void finish(Value tail);

private:
    Value head_ = nil;
    Value last_ = nil;
};

// The last pair; nil for nil; any other value itself.
Value last_pair_of(Value v);
// a with its last pair's cdr set to b; b when a is nil.
Value nconc2(Value a, Value b);
// A fresh copy of the list's pairs; an improper tail is kept.
Value copy_list(Value list);

}  // namespace tolvar
