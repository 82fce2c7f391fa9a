// The line table of a text and the mapping between offsets and (line,
// column) pairs. A line's columns leave out its final character (its CR or
// ETX, the space where it wrapped, the character it was cut before),
// except on the last line: the place after it is column 0 of the next
// line.
#pragma once

#include <cstdint>

#include "text/text_object.h"

namespace tolvar {

// The last line whose start is at or before the offset; the last line at
// or past the length.
int32_t text_line_of_offset(const TextObject& t, int32_t offset);
// next start - start - 1 (never below 0), or for the last line
// length - start.
int32_t text_line_length(const TextObject& t, int32_t line);
// (line of min(offset, length), offset - its start).
TextPlace text_place_of_offset(const TextObject& t, int32_t offset);
// min(line start + column, length).
int32_t text_offset_of_line_column(const TextObject& t, int32_t line, int32_t column);
// A line at or past line_count becomes the last line at its length; the
// column is clamped to [0, line length]. The offset is set.
TextPlace text_clamp_line_column(const TextObject& t, int32_t line, int32_t column);

// Room for n more lines (by 8, or by n when more), before anything
// changes. Error 9, unchanged.
void text_reserve_lines(TextObject& t, int32_t n);
// Record i duplicated at i + 1 (reserving first).
void text_insert_line_record(TextObject& t, int32_t i);
void text_delete_line_record(TextObject& t, int32_t i);

}  // namespace tolvar
