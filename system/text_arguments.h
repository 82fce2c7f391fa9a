// Text arguments of the system primitives, copied out of the heap so that
// they stay valid across allocations and platform calls.
#pragma once

#include <cstdint>
#include <string>

#include "core/errors.h"
#include "core/strings.h"

namespace tolvar {

// A string's characters, cut at max; nil gives the empty text; any other
// value raises error 2 with it.
inline std::string text_argument(Value v, size_t max = SIZE_MAX) {
    if (v == nil) return {};
    if (!is_string(v)) raise_error(ERR_TYPE, v);
    std::string text = string_chars(v);
    if (text.size() > max) text.resize(max);
    return text;
}

}  // namespace tolvar
