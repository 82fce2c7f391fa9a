#include "core/current_object.h"

#include "core/errors.h"

namespace tolvar {

Value self = no_current_object;

// Only an object or the no-object word may be current: every lookup reads
// self as an object record.
void refuse_current_object(Value object) { raise_error(ERR_TYPE, object); }

}  // namespace tolvar
