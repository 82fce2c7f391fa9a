// get-reference, set-reference!, reset-link and linked?: the references
// behind the link slots of self. The evaluator registers them in its order;
// their work belongs to the object system, a layer above, which installs it
// when it starts. Until then each raises error 47 with its argument.
#pragma once

#include "core/value.h"

namespace tolvar {

struct LinkPrimitives {
    Value (*get_reference)(Value slot);
    Value (*set_reference)(Value slot, Value value);
    Value (*reset_link)(Value slot);
    Value (*linked)(Value slot);
};
extern LinkPrimitives link_primitives;

}  // namespace tolvar
