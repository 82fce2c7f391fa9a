// The style runs of a text: each a stretch of characters in one style,
// paragraph format and colour. A run holds one reference on its style
// entry and one on its paragraph entry. Found by binary search.
#pragma once

#include <cstdint>

#include "graphics/colours.h"
#include "text/text_object.h"

namespace tolvar {

// 0 below offset 1; the last run whose start is at or before the offset;
// the last run at or past the length.
int32_t text_run_of_offset(const TextObject& t, int32_t offset);

// Room for n more runs (capacity + 8 for n below 8, else exactly), before
// anything changes. Error 9, unchanged.
void text_reserve_runs(TextObject& t, int32_t n);
// n records opened at i (reserving first): the records from i through the
// sentinel move up by n, the n records at i keep their old contents until
// the caller fills them.
void text_grow_runs(TextObject& t, int32_t i, int32_t n);
// Runs i .. i + n - 1 give back their references and close up.
void text_delete_runs(TextObject& t, int32_t i, int32_t n);
// Run i merged with its neighbours while they are empty or alike (same
// style, paragraph and colour); insertion_run found again.
void text_merge_runs(TextObject& t, int32_t i);

// A new run at index i, filled: start, style, paragraph, colour, taking
// one reference on each entry.
void text_fill_run(TextObject& t, int32_t i, int32_t start, int32_t style, int32_t paragraph, const RGBColor& color);

}  // namespace tolvar
