// The list module's initialisation.
#include "library/lists.h"

#include "library/list_primitives.h"
#include "library/modules.h"

namespace tolvar {

void lists_module_init() {
    register_list_structure();
    register_list_building();
    register_list_search();
    register_sort();
}

}  // namespace tolvar
