// The current object, self: the no-object word at top level, otherwise a
// class or an instance.
#pragma once

#include "core/value.h"

namespace tolvar {

extern Value self;

void set_current_object(Value object);

}  // namespace tolvar
