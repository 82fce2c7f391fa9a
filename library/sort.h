// sort: elements and keys are sorted in a fixed native block by a partition
// sort whose order of equal keys is part of its behaviour.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

struct SortEntry {
    Value element;
    Value key;
};

// Does entry a come before entry b?
using SortBefore = bool (*)(const SortEntry& a, const SortEntry& b, void* context);

// Sorts entries [0, count): middle pivot, Hoare-style scans, recursion into
// the smaller part only. Not stable.
void partition_sort(SortEntry* entries, int32_t count, SortBefore before, void* context);

// A sort in progress owns its work block for its lifetime. The sorts in
// progress form a chain, innermost first, so that a predicate may sort
// again; the collector marks every entry of every sort in the chain.
class SortWork {
public:
    explicit SortWork(int32_t count);  // error 9 when the block cannot be had
    ~SortWork();
    SortWork(const SortWork&) = delete;
    SortWork& operator=(const SortWork&) = delete;

    SortEntry* entries() const { return entries_; }
    int32_t count() const { return count_; }
    SortWork* outer() const { return outer_; }

private:
    SortEntry* entries_;
    int32_t count_;
    SortWork* outer_;
};

extern SortWork* active_sorts;
// Calls mark on the element and the key of every entry of every sort in
// progress; the list module registers it with the collector as a root.
void mark_sort_work(void (*mark)(Value));

// A fresh list of the list's elements in the order of (predicate key(a)
// key(b)); key is a function applied to each element first, or nil; with a
// duplicate test the first of every run of neighbours it calls duplicates
// stays. The list itself is not modified.
Value sort_list(Value predicate, Value list, Value key, Value duplicate_test);

}  // namespace tolvar
