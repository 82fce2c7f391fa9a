#include "program/master_modules.h"

#include "core/modules.h"
#include "graphics/modules.h"
#include "library/modules.h"
#include "program/modules.h"
#include "system/modules.h"
#include "text/modules.h"
#include "ui/modules.h"

namespace tolvar {

const ModuleEntry master_modules[master_module_count] = {
#define MODULE(name, layer, init) {name, init},
#include "program/master_modules.def"
#undef MODULE
};

// Every row of the list is in the table.
#define MODULE(name, layer, init) +1
static_assert(0
#include "program/master_modules.def"
              == master_module_count);
#undef MODULE

}  // namespace tolvar
