// Region values: plain pointer values holding a GDI region.
#pragma once

#include <windows.h>

#include "core/value.h"

namespace tolvar {

// The region a region value holds; error 2 with the value when it is no
// pointer value.
HRGN region_from_value(Value region);

}  // namespace tolvar
