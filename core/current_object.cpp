#include "core/current_object.h"

namespace tolvar {

Value self = no_current_object;

void set_current_object(Value object) { self = object; }

}  // namespace tolvar
