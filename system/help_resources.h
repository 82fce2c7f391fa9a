// Help resources: entries one after the other, each 4 bytes that nothing
// here reads, then a counted name (its length byte signed, so names are
// shorter than 128 bytes) padded to an even size: an entry is
// 4 + ((length + 2) & ~1) bytes. The walks stop at the end of the data and
// at an entry that does not fit in it or whose length byte is negative.
#pragma once

#include <cstdint>

namespace tolvar {

// The size of the entry at `at`, or 0 when the walk ends there.
int32_t help_entry_size(const uint8_t* data, int32_t size, int32_t at);
// The offset at which entry n begins (counted from 0): the sizes of the
// first n entries (0 when n <= 0), as a signed 16-bit number.
int16_t help_entry_offset(const uint8_t* data, int32_t size, int32_t n);
// The number of the entry at an offset: entry sizes are taken off it while
// the rest is above 0, counting them; as a signed 16-bit number.
int16_t help_entry_number(const uint8_t* data, int32_t size, int32_t offset);

}  // namespace tolvar
