// Vector and array bodies. Both are indirects whose bodies lie in the heap
// and move when the collector compacts, so an element address is good only
// until the next allocation. The same bytes, in native order, are the
// stored form of vector and array records in databases.
//
// Vector (tag 6, header 0x1C): u16 element count n, then n values.
// Array (tag 62, header 0x17): u16 element count n (the product of the
// dimensions), i16 rank r, r u16 dimensions, then n values; element
// (i1, ..., ir) is number i1 + i2 d1 + i3 d1 d2 + ...: the first index
// varies fastest.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/value.h"

namespace tolvar {

constexpr int32_t MAX_VECTOR_ELEMENTS = 16383;  // 4n + 2 within a 16-bit body size

inline bool is_vector(Value v) { return tag_of(v) == T_VECTOR; }
inline bool is_array(Value v) { return tag_of(v) == T_ARRAY; }

inline uint16_t body_u16(Value boxed, uint32_t offset) {
    uint16_t n;
    std::memcpy(&n, cell_data_bytes(boxed) + offset, 2);
    return n;
}

inline uint32_t vector_length(Value v) { return body_u16(v, 0); }
inline uint8_t* vector_elements(Value v) { return cell_data_bytes(v) + 2; }
inline Value vector_element(Value v, uint32_t i) {
    Value e;
    std::memcpy(&e, vector_elements(v) + 4 * i, 4);
    return e;
}
inline void set_vector_element(Value v, uint32_t i, Value e) { std::memcpy(vector_elements(v) + 4 * i, &e, 4); }

inline uint32_t array_count(Value a) { return body_u16(a, 0); }
inline int16_t array_rank(Value a) { return static_cast<int16_t>(body_u16(a, 2)); }
inline int16_t array_dimension(Value a, uint32_t k) { return static_cast<int16_t>(body_u16(a, 4 + 2 * k)); }
inline uint8_t* array_elements(Value a) {
    return cell_data_bytes(a) + 4 + 2 * static_cast<uint16_t>(array_rank(a));
}
inline Value array_element(Value a, uint32_t i) {
    Value e;
    std::memcpy(&e, array_elements(a) + 4 * i, 4);
    return e;
}
inline void set_array_element(Value a, uint32_t i, Value e) { std::memcpy(array_elements(a) + 4 * i, &e, 4); }

// A new vector of n elements, each the fill; n outside 0..16,383 raises
// error 2 with the integer n.
Value make_vector(int32_t n, Value fill);
// A new vector of the list's elements in order; a list longer than 16,383
// elements raises error 2 with its length.
Value list_to_vector(Value list);

}  // namespace tolvar
