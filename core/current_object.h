// The current object, self: the no-object word at top level, otherwise a
// class or an instance.
#pragma once

#include "core/value.h"

namespace tolvar {

extern Value self;

// Raises error 2 for anything else than an object or the no-object word.
[[noreturn]] void refuse_current_object(Value object);
inline void set_current_object(Value object) {
    uint32_t tag = tag_of(object);
    if (object != no_current_object && tag != T_INSTANCE && !(tag == T_CLASS && payload_of(object) != 0)) {
        refuse_current_object(object);
    }
    self = object;
}
// The restore of a saved self (frames), which needs no check.
inline void restore_current_object(Value object) { self = object; }

}  // namespace tolvar
