// Definitions and the protect walk.
#pragma once

#include "core/value.h"

namespace tolvar {

// Makes everything reachable from the value permanent; raises "bad type in
// protect fonction" for vectors, arrays, hash tables, pointers, objects and
// raw blocks.
void protect_value(Value v);

// What define does with a name and its value once the value is made, and
// what defslot does with a slot of self: the object system installs its own
// at its initialisation (selector tables, definitions inside a class, slot
// descriptors). Until then a definition sets the symbol's value and a slot
// cannot be defined (error 2).
extern void (*define_name)(Value name, Value value);
extern void (*define_slot_of_self)(Value name, Value attributes);

// Where defstruct records a structure's field tree: the struct table of the
// bind forms, which installs its recorder when it is made. Until then
// defstruct raises error 47.
extern void (*struct_definition_recorder)(Value name, Value field_tree);

}  // namespace tolvar
