// Definitions and the protect walk.
#pragma once

#include "core/value.h"

namespace tolvar {

// Makes everything reachable from the value permanent; raises "bad type in
// protect fonction" for vectors, arrays, hash tables, pointers, objects and
// raw blocks.
void protect_value(Value v);

// Where defstruct records a structure's field tree: the struct table of the
// bind forms, which installs its recorder when it is made. Until then
// defstruct raises error 47.
extern void (*struct_definition_recorder)(Value name, Value field_tree);

void definitions_module_init();

}  // namespace tolvar
