#include "core/vectors.h"

#include "core/errors.h"
#include "core/memory.h"
#include "core/rooted_value.h"

namespace tolvar {

Value make_vector(int32_t n, Value fill) {
    if (n < 0 || n > MAX_VECTOR_ELEMENTS) raise_error(ERR_TYPE, make_fixnum(n));
    uint32_t size = 4 * static_cast<uint32_t>(n) + 2;
    {
        // The fill is held where the collector sees it while room is made.
        RootedValue held(fill);
        ensure_heap_space(size);
    }
    uint16_t count = static_cast<uint16_t>(n);
    std::memcpy(heap_top, &count, 2);
    for (int32_t i = 0; i < n; ++i) std::memcpy(heap_top + 2 + 4 * i, &fill, 4);
    return alloc_indirect(size, T_VECTOR, H_VECTOR);
}

Value list_to_vector(Value list) {
    int32_t n = 0;
    for (Value l = list; is_pair(l); l = cdr(l)) ++n;
    if (n > MAX_VECTOR_ELEMENTS) raise_error(ERR_TYPE, long_to_value(n));
    RootedValue held(list);
    Value v = make_vector(n, nil);
    uint32_t i = 0;
    for (Value l = list; is_pair(l); l = cdr(l)) set_vector_element(v, i++, car(l));
    return v;
}

}  // namespace tolvar
