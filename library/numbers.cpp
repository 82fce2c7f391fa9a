// The number module's initialisation.
#include "library/numbers.h"

#include "library/modules.h"
#include "library/number_arguments.h"

namespace tolvar {

void numbers_module_init() {
    register_number_tests();
    register_arithmetic();
    register_rounding_and_maths();
    register_random();
}

}  // namespace tolvar
