// The current object, self: the no-object word at top level, otherwise a
// class or an instance.
#pragma once

#include "core/value.h"

namespace tolvar {

extern Value self;

// Raises error 2 for anything else than an object or the no-object word.
void set_current_object(Value object);
// The restore of a saved self (frames), which needs no check.
void restore_current_object(Value object);

}  // namespace tolvar
