// Any value as text: value_to_text writes it at the heap top, uncommitted;
// value_to_string answers it as a string (the `string` primitive), sharing
// what it can.
#pragma once

#include "core/value.h"

namespace tolvar {

// The text of the value, written at the heap top with room made for it.
// The caller uses it before anything else allocates, or commits it with
// commit_string_at_top.
char* value_to_text(Value v);

// A string answers itself, a symbol its own name string, integers and reals
// a new string of their text, any other value its printed form.
Value value_to_string(Value v);

}  // namespace tolvar
