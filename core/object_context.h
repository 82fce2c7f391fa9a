// Symbol lookup inside an object context (self is a class or an instance):
// the object's overrides, its class's methods, values and slots, then the
// global value. The object system installs the four at its initialisation
// (library/object_lookup.cpp); until then, when no object can exist, they
// read and write the global value.
#pragma once

#include "core/value.h"

namespace tolvar {

extern bool (*object_symbol_bound)(Value symbol);
extern Value (*object_symbol_value)(Value symbol);
// Both at once: whether the symbol is bound, and when it is, its value in
// *value (a link slot is resolved then, as object_symbol_value does).
extern bool (*object_symbol_lookup)(Value symbol, Value* value);
extern void (*set_object_symbol_value)(Value symbol, Value value);

}  // namespace tolvar
