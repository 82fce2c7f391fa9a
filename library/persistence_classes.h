// The language classes over the native bases: obj-static-data,
// obj-persistence and obj-interface, with their methods.
#pragma once

#include "core/value.h"

namespace tolvar {

extern Value obj_static_data_class;
extern Value obj_persistence_class;
extern Value obj_interface_class;

// The persistence module: its symbols, the three classes with their
// methods, and the configuration primitives.
void persistence_module_init();

}  // namespace tolvar
