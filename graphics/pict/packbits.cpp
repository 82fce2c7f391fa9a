#include "graphics/pict/packbits.h"

#include <cstring>

namespace tolvar {

uint32_t unpack_bits(const uint8_t* input, uint32_t input_size, uint8_t* output, uint32_t capacity, int item_size) {
    uint32_t in = 0, out = 0;
    while (in < input_size && out < capacity) {
        uint32_t flag = input[in++];
        if (flag < 128) {
            uint32_t take = (flag + 1) * item_size;
            if (take > input_size - in) take = input_size - in;
            uint32_t n = take < capacity - out ? take : capacity - out;
            std::memcpy(output + out, input + in, n);
            in += take;
            out += n;
        } else {
            if (input_size - in < uint32_t(item_size)) break;
            const uint8_t* item = input + in;
            in += item_size;
            uint32_t n = (257 - flag) * item_size;
            if (n > capacity - out) n = capacity - out;
            if (item_size == 1) {
                std::memset(output + out, item[0], n);
                out += n;
            } else {
                for (uint32_t i = 0; i < n; ++i) output[out++] = item[i % item_size];
            }
        }
    }
    return out;
}

uint32_t pack_bits(const uint8_t* input, uint32_t count, uint8_t* output) {
    uint32_t in = 0, out = 0;
    auto run_starts = [&](uint32_t at) {
        return count - at >= 3 && input[at] == input[at + 1] && input[at] == input[at + 2];
    };
    while (in < count) {
        if (run_starts(in)) {
            uint32_t n = 3;
            while (n < 129 && in + n < count && input[in + n] == input[in]) ++n;
            output[out++] = static_cast<uint8_t>(1 - static_cast<int>(n));
            output[out++] = input[in];
            in += n;
        } else {
            uint32_t n = 1;
            while (n < 128 && in + n < count && !run_starts(in + n)) ++n;
            output[out++] = static_cast<uint8_t>(n - 1);
            std::memcpy(output + out, input + in, n);
            out += n;
            in += n;
        }
    }
    return out;
}

}  // namespace tolvar
