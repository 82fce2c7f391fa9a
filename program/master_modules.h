// The master table: every module's initialisation in the master order
// (master_modules.def), the table the program and the console runner boot
// with: boot_init(master_modules, register_boot_primitives).
#pragma once

#include "core/boot.h"

namespace tolvar {

constexpr int master_module_count = 75;
extern const ModuleEntry master_modules[master_module_count];

}  // namespace tolvar
