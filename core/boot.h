// The boot initialisation: nil and t, every module's registrations in the
// fixed master order, and the system globals.
#pragma once

namespace tolvar {

void boot_init();
void master_init();

// One entry of the master order; init is null for a module with nothing to
// register in this program yet.
struct ModuleEntry {
    const char* name;
    void (*init)();
};
extern const ModuleEntry master_modules[];
extern const int master_module_count;

}  // namespace tolvar
