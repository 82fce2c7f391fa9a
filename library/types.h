// Types: the type name of every value, and the match of a value against a
// type name, where a class name also matches the class's descendants and
// their instances.
#pragma once

#include "core/value.h"

namespace tolvar {

// The type name of a value; error 2 with the value for an array or a tag
// that has no type name.
Value type_of(Value v);

// True when the value has the type: t matches everything; object, class
// and instance go by tag; any other name is the type name of a plain
// value, or a class name among an object's class and its ancestors.
bool type_match(Value v, Value type);

void types_module_init();

}  // namespace tolvar
