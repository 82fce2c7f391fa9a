// The array primitives. Dimensions are 16-bit; element (i1, ..., ir) is
// number i1 + i2 d1 + i3 d1 d2 + ..., computed on 16 bits.
#include <cstdint>

#include "core/errors.h"
#include "core/memory.h"
#include "core/registration.h"
#include "core/vectors.h"
#include "library/modules.h"

namespace tolvar {

static Value check_array(Value a) {
    if (!is_array(a)) raise_error(ERR_TYPE, a);
    return a;
}

static Value p_make_array(Value* dimensions) {
    // The product is kept whole (held below 2^31 so that it cannot wrap)
    // and judged by the size of the body it needs.
    int64_t n = 1;
    int32_t rank = 0;
    for (; dimensions[rank] != end_marker; ++rank) {
        // A dimension is a 16-bit count: anything else is refused before
        // it could narrow.
        int32_t d = value_to_long(dimensions[rank]);
        if (d < 0 || d > INT16_MAX) raise_error(ERR_TYPE, dimensions[rank]);
        n = n * d > INT32_MAX ? INT32_MAX : n * d;
    }
    int64_t size = 4 * n + 2 * static_cast<int64_t>(rank) + 4;
    if (size > 0xFFFF) raise_error(ERR_TYPE, long_to_value(size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size)));
    ensure_heap_space(static_cast<uint32_t>(size));
    uint8_t* body = heap_top;
    uint16_t words[2] = {static_cast<uint16_t>(n), static_cast<uint16_t>(rank)};
    std::memcpy(body, words, 4);
    for (int32_t k = 0; k < rank; ++k) {
        uint16_t d = static_cast<uint16_t>(value_to_long(dimensions[k]));
        std::memcpy(body + 4 + 2 * k, &d, 2);
    }
    Value zero = make_fixnum(0);
    for (int64_t i = 0; i < n; ++i) std::memcpy(body + 4 + 2 * rank + 4 * i, &zero, 4);
    return alloc_indirect(static_cast<uint32_t>(size), T_ARRAY, H_ARRAY);
}

static Value p_array_p(Value v) { return truth(is_array(v)); }

static uint16_t index_bits(Value index) { return static_cast<uint16_t>(value_to_long(index)); }

// The element number named by the index arguments.
static uint32_t element_index(Value a, const Value* indexes) {
    if (*indexes == end_marker) raise_error(ERR_TYPE, nil);
    int16_t rank = array_rank(a);
    uint16_t k = index_bits(indexes[0]);
    if (rank < 1 || k >= static_cast<uint16_t>(array_dimension(a, 0))) raise_error(ERR_TYPE, indexes[0]);
    uint16_t m = 1;
    int16_t j = 1;
    for (; j < rank && indexes[j] != end_marker; ++j) {
        m = static_cast<uint16_t>(m * array_dimension(a, j - 1));
        uint16_t i = index_bits(indexes[j]);
        if (i >= static_cast<uint16_t>(array_dimension(a, j))) raise_error(ERR_TYPE, indexes[j]);
        k = static_cast<uint16_t>(k + i * m);
    }
    if (j < rank) raise_error(ERR_TYPE, nil);
    if (indexes[j] != end_marker) raise_error(ERR_TYPE, indexes[j]);
    return k;
}

static Value p_array_ref(Value* rest) {
    if (*rest == end_marker) raise_error(ERR_TYPE, nil);
    Value a = check_array(rest[0]);
    return array_element(a, element_index(a, rest + 1));
}

static Value p_array_set(Value* rest) {
    if (*rest == end_marker || rest[1] == end_marker) raise_error(ERR_TYPE, nil);
    Value a = check_array(rest[0]);
    set_array_element(a, element_index(a, rest + 2), rest[1]);
    return rest[1];
}

static Value p_copy_array(Value source, Value destination) {
    check_array(source);
    check_array(destination);
    uint32_t n = array_count(source);
    if (array_count(destination) < n) raise_error(ERR_TYPE, destination);
    std::memmove(array_elements(destination), array_elements(source), 4 * n);
    return no_value;
}

void arrays_module_init() {
    register_subr_rest0("make-array", p_make_array);
    register_subr1("array?", p_array_p);
    register_subr_rest0("array-ref", p_array_ref);
    register_subr_rest0("array-set!", p_array_set);
    register_subr2("copy-array", p_copy_array);
}

}  // namespace tolvar
