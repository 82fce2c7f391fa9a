// PackBits, the run-length coding of the rows of bit images: a flag byte f
// below 128 is followed by f + 1 literal items; a flag of 128 or more by
// one item repeated 257 - f times, so that 0x80 repeats it 129 times (the
// form this system writes; standard PackBits never writes 0x80).
#pragma once

#include <cstdint>

namespace tolvar {

// Decodes input_size bytes of PackBits data into at most capacity bytes;
// items are item_size bytes (1, or 2 for 16-bit pixels). A run is cut
// where the input or the output ends. Answers the bytes produced.
uint32_t unpack_bits(const uint8_t* input, uint32_t input_size, uint8_t* output, uint32_t capacity,
                     int item_size);

// The most bytes pack_bits can write for count bytes.
constexpr uint32_t pack_bits_bound(uint32_t count) { return count + (count + 126) / 127; }

// Codes count bytes: where three or more equal bytes start, a repeat run
// of up to 129 of them (flag 1 - n, then the byte); else a literal run of
// up to 128 bytes, ended early where three equal bytes start (flag n - 1,
// then the bytes). Answers the bytes written.
uint32_t pack_bits(const uint8_t* input, uint32_t count, uint8_t* output);

}  // namespace tolvar
