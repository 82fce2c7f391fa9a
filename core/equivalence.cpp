#include "core/equivalence.h"

#include <cstring>

#include "core/reals.h"

namespace tolvar {

// Element count of a vector or array body (its first u16).
static uint16_t body_count(Value v) {
    uint16_t n;
    std::memcpy(&n, cell_data_bytes(v), 2);
    return n;
}

bool values_eqv(Value a, Value b) {
    if (a == b) return true;
    uint32_t tag = tag_of(a);
    if (tag != tag_of(b)) return false;
    switch (tag) {
    case T_REAL: return real_value(a) == real_value(b);
    case T_VECTOR:
    case T_ARRAY: return body_count(a) == 0 && body_count(b) == 0;
    default: return false;
    }
}

}  // namespace tolvar
