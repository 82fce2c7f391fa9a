#include "core/reals.h"

#include <cstring>

#include "core/errors.h"
#include "core/memory.h"

namespace tolvar {

Value make_float(double d) {
    ensure_heap_space(8);
    std::memcpy(heap_top, &d, 8);
    return alloc_indirect(8, T_REAL, H_REAL);
}

double number_to_double(Value v) {
    switch (tag_of(v)) {
    case T_INTEGER: return fixnum_payload(v);
    case T_LONG: return cell_data_int(v);
    case T_ULONG: return cell_data_word(v);
    case T_REAL: return real_value(v);
    default: raise_error(ERR_TYPE, v);
    }
}

}  // namespace tolvar
