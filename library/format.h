// format: formatted output to a stream, or into a new string, driven by a
// control string of ~ directives.
#pragma once

#include <cstdint>

#include "core/handles.h"

namespace tolvar {

// ~i reads string resources through the resource manager, a layer above
// this one; start-up installs its two routines here. Until then no STR
// resource exists and every STR# entry is empty.
struct FormatResources {
    Handle (*get_string)(int16_t id);                                  // 0 when missing
    void (*get_ind_string)(uint8_t* out, int16_t id, int16_t index);  // out: 256 bytes, counted
};
extern FormatResources format_resources;

}  // namespace tolvar
