// IntercodeNumber: a natural number of at most 24 digits in base 65,536
// (384 bits), with the few operations the intercode needs. Every operation
// keeps to the 24 digits: one whose result would need more answers false
// and leaves the number undefined.
#pragma once

#include <cstdint>

namespace tolvar {

class IntercodeNumber {
public:
    static constexpr int32_t MAX_DIGITS = 24;

    void clear();
    bool is_zero() const { return count_ == 0; }
    // Adds the low 16 bits of n.
    bool add_small(uint32_t n);
    bool multiply_small(uint16_t n);
    // Divides by n (1 to 65,535) and keeps the remainder.
    void divide_small(uint16_t n);
    uint16_t remainder() const { return static_cast<uint16_t>(remainder_); }

    // Writes the number in the radix into size - 1 characters, left-padded
    // with "0" and closed by a zero byte; false when it needs more. digit
    // gives the character of each digit value.
    bool to_radix_text(char* buffer, int32_t size, uint16_t radix, char (*digit)(uint16_t)) const;
    // Reads a zero-terminated text in the radix; value gives each
    // character's digit value (its low 16 bits are added).
    bool parse_radix(const char* text, uint16_t radix, int32_t (*value)(uint8_t));

private:
    bool carry_out(uint32_t carry);

    int32_t count_ = 0;  // digits in use; 0 for the number 0
    uint16_t digits_[MAX_DIGITS] = {};  // least significant first
    int32_t remainder_ = 0;
};

}  // namespace tolvar
