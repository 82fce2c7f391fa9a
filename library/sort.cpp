/*
 * Sorts a list by copying its elements into a native array, computing each key once, partitioning
 * the array in place and consing a new list from its end to its start. The predicate, the key
 * function and the duplicate test run in the evaluator and may cause a collection or another sort.
 * Each array is therefore linked into active_sorts while it lives, and the marker added by
 * register_sort reaches its values from there.
 */
#include "library/sort.h"

#include <utility>

#include "core/collector.h"
#include "core/eval.h"
#include "core/handles.h"
#include "core/memory.h"
#include "core/registration.h"
#include "library/list_primitives.h"
#include "library/lists.h"

namespace tolvar {

SortWork* active_sorts = nullptr;

SortWork::SortWork(int32_t count) : entries_(nullptr), count_(count), outer_(active_sorts) {
    if (count > 0) entries_ = reinterpret_cast<SortEntry*>(new_ptr_or_fail(static_cast<uint32_t>(count) * sizeof(SortEntry)));
    // Linked in only after the allocation, so a failure there leaves the chain as it was.
    active_sorts = this;
}

SortWork::~SortWork() {
    // Restores the previous head, which is right only if sorts end in the reverse order of their
    // start.
    active_sorts = outer_;
    if (entries_) DisposePtr(reinterpret_cast<Ptr>(entries_));
}

void mark_sort_work(void (*mark)(Value)) {
    for (SortWork* s = active_sorts; s; s = s->outer()) {
        for (int32_t i = 0; i < s->count(); ++i) {
            mark(s->entries()[i].element);
            mark(s->entries()[i].key);
        }
    }
}

static void sort_range(SortEntry* e, int32_t lo, int32_t hi, SortBefore before, void* context) {
    while (hi - lo > 1) {
        std::swap(e[lo + (hi - lo) / 2], e[lo]);
        // The pivot sits at lo; i scans up past entries before it, j down
        // past entries not before it.
        int32_t i = lo, j = hi;
        for (;;) {
            ++i;
            while (i < hi && before(e[i], e[lo], context)) ++i;
            --j;
            while (j > lo && !before(e[j], e[lo], context)) --j;
            if (i >= j) break;
            std::swap(e[i], e[j]);
        }
        // j has come to rest on the last entry that belongs before the pivot, or on the pivot
        // itself.
        if (j == lo) {
            ++lo;  // nothing comes before the pivot: it stays first
            continue;
        }
        std::swap(e[lo], e[j]);
        // The smaller part is at most half of the range, so the recursion goes about log2(count)
        // deep, some 10 levels for 1,000 entries.
        if (j - lo < hi - (j + 1)) {
            sort_range(e, lo, j, before, context);
            lo = j + 1;
        } else {
            sort_range(e, j + 1, hi, before, context);
            hi = j;
        }
    }
}

void partition_sort(SortEntry* entries, int32_t count, SortBefore before, void* context) {
    sort_range(entries, 0, count, before, context);
}

static bool predicate_before(const SortEntry& a, const SortEntry& b, void* predicate) {
    return apply_value(*static_cast<Value*>(predicate), a.key, b.key) != nil;
}

Value sort_list(Value predicate, Value list, Value key, Value duplicate_test) {
    int32_t n = list_length(list);
    if (n == 0) return nil;
    SortWork work(n);
    SortEntry* entries = work.entries();
    Value l = list;
    // Both fields are filled before the first call into the evaluator, since the collector may
    // mark the whole block from then on.
    for (int32_t i = 0; i < n; ++i, l = cdr(l)) entries[i] = {car(l), car(l)};
    if (key != nil) {
        for (int32_t i = 0; i < n; ++i) entries[i].key = apply_value(key, entries[i].element);
    }
    partition_sort(entries, n, predicate_before, &predicate);
    Value sorted = nil;
    for (int32_t i = n - 1; i > 0; --i) {
        // Each entry is compared with its direct neighbour, even one that is itself dropped. Keys
        // 1 1 2 keep the 2, drop the second 1 and end with entry 0, which is never tested.
        if (duplicate_test == nil || apply_value(duplicate_test, entries[i - 1].key, entries[i].key) == nil) {
            sorted = cons(entries[i].element, sorted);
        }
    }
    return cons(entries[0].element, sorted);
}

static Value p_sort(Value predicate, Value list, Value key, Value duplicate_test) {
    return sort_list(predicate, list, key, duplicate_test);
}

static void mark_active_sorts() { mark_sort_work(gc_mark); }

void register_sort() {
    register_subr4("sort", p_sort);
    add_root_marker(mark_active_sorts);
}

}  // namespace tolvar
