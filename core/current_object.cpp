#include "core/current_object.h"

#include "core/errors.h"

namespace tolvar {

Value self = no_current_object;

// Only an object or the no-object word may be current: every lookup reads
// self as an object record.
void set_current_object(Value object) {
    uint32_t tag = tag_of(object);
    if (object != no_current_object && tag != T_INSTANCE && !(tag == T_CLASS && payload_of(object) != 0)) {
        raise_error(ERR_TYPE, object);
    }
    self = object;
}

void restore_current_object(Value object) { self = object; }

}  // namespace tolvar
