// What the evaluator's primitives ask of the object system, a layer above:
// the type match of typecase, and the work of get-reference,
// set-reference!, reset-link and linked? over the link slots of self. The
// evaluator registers the primitives in its order; the object system's
// modules install these when they start. Until then each raises error 47.
#pragma once

#include "core/value.h"

namespace tolvar {

struct ObjectServices {
    bool (*type_match)(Value v, Value type);
    Value (*get_reference)(Value slot);
    Value (*set_reference)(Value slot, Value value);
    Value (*reset_link)(Value slot);
    Value (*linked)(Value slot);
};
extern ObjectServices object_services;

}  // namespace tolvar
