// QuickTime's stored structures are big-endian, its structures in memory
// on this platform little-endian: the two that the sprite code stores in
// atoms are turned over here, in place. An image description (86 bytes,
// then a colour table when its colour table id is 0) and a 3 x 3 matrix.
//
// A description is outside input when it comes from a file: every field
// is swapped only where it lies wholly inside the bytes given, and no more
// colour-table entries than those bytes hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/movie/quicktime_calls.h"

namespace tolvar {

constexpr size_t IMAGE_DESCRIPTION_SIZE = 86;

// The directions.
constexpr int TO_NATIVE = 0;
constexpr int TO_BIG_ENDIAN = 1;

// The description's fields from offset 0 to 84, all but the name; then,
// when the colour table id (after its swap) is 0, either an id of -1 for a
// description of exactly 86 bytes, or the colour table that follows: its
// seed, flags and count, and its count + 1 entries of four 16-bit values
// (the count read before its swap going to big-endian, after it coming
// back).
void swap_image_description(uint8_t* bytes, size_t size, int direction);

// The same on the bytes of a QuickTime handle, its size asked of
// QuickTime.
void qt_swap_struct(int direction, qt::Handle description);
inline void qt_swap_struct_to_big(qt::Handle description) { qt_swap_struct(TO_BIG_ENDIAN, description); }

// Each of the nine values reversed.
void qt_swap_matrix(qt::MatrixRecord* matrix);

}  // namespace tolvar
