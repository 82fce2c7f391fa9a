// The boot initialisation: nil and t, the modules' registrations in the
// order of the table given, and the system globals.
#pragma once

#include <span>

namespace tolvar {

// One row of a module table; init is null for a module with nothing to
// register in this program yet.
struct ModuleEntry {
    const char* name;
    void (*init)();
};
using ModuleTable = std::span<const ModuleEntry>;

// Runs once, after the memory zones exist: the watch cursor, nil and t,
// master_init of the modules, the system globals, then register_last when
// given (the program's boot-picture primitives). The program boots with the
// master table (program/master_modules.h); a native test of a layer with
// the rows of that layer and those below.
void boot_init(ModuleTable modules, void (*register_last)() = nullptr);
// Each module's initialisation in the table's order, then init-tolvar and
// init-user with no value.
void master_init(ModuleTable modules);

}  // namespace tolvar
