#include "library/intercode_number.h"

namespace tolvar {

void IntercodeNumber::clear() {
    count_ = 0;
    remainder_ = 0;
    for (uint16_t& d : digits_) d = 0;
}

// The carry left over after the last digit becomes a new top digit.
bool IntercodeNumber::carry_out(uint32_t carry) {
    if ((carry >> 16) == 0) return true;
    if (count_ == MAX_DIGITS) return false;
    digits_[count_++] = static_cast<uint16_t>(carry >> 16);
    return true;
}

bool IntercodeNumber::add_small(uint32_t n) {
    uint32_t carry = (n & 0xFFFF) << 16;
    for (int32_t i = 0; i < count_ && (carry >> 16) != 0; ++i) {
        uint32_t t = digits_[i] + (carry >> 16);
        digits_[i] = static_cast<uint16_t>(t);
        carry = t;
    }
    return carry_out(carry);
}

bool IntercodeNumber::multiply_small(uint16_t n) {
    if (n == 1) return true;
    uint32_t carry = 0;
    for (int32_t i = 0; i < count_; ++i) {
        uint32_t t = uint32_t{digits_[i]} * n + (carry >> 16);
        digits_[i] = static_cast<uint16_t>(t);
        carry = t;
    }
    if (!carry_out(carry)) return false;
    while (count_ > 0 && digits_[count_ - 1] == 0) --count_;  // only a product by 0
    return true;
}

void IntercodeNumber::divide_small(uint16_t n) {
    remainder_ = 0;
    if (n <= 1) return;
    for (int32_t i = count_ - 1; i >= 0; --i) {
        uint32_t t = (static_cast<uint32_t>(remainder_) << 16) + digits_[i];
        digits_[i] = static_cast<uint16_t>(t / n);
        remainder_ = static_cast<int32_t>(t % n);
    }
    // A divisor below 65,536 empties one top digit at the most.
    if (count_ > 0 && digits_[count_ - 1] == 0) --count_;
}

bool IntercodeNumber::to_radix_text(char* buffer, int32_t size, uint16_t radix, char (*digit)(uint16_t)) const {
    if (size <= 0) return false;
    IntercodeNumber copy = *this;
    int32_t at = size - 1;
    buffer[at] = 0;
    while (!copy.is_zero()) {
        if (at == 0) return false;
        copy.divide_small(radix);
        buffer[--at] = digit(copy.remainder());
    }
    while (at > 0) buffer[--at] = '0';
    return true;
}

bool IntercodeNumber::parse_radix(const char* text, uint16_t radix, int32_t (*value)(uint8_t)) {
    clear();
    for (const char* p = text; *p; ++p) {
        if (!multiply_small(radix)) return false;
        if (!add_small(static_cast<uint32_t>(value(static_cast<uint8_t>(*p))))) return false;
    }
    return true;
}

}  // namespace tolvar
