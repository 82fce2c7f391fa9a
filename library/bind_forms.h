// The bind forms: special forms that assign existing variables (compiled
// locals or symbols) from the parts of a value, then evaluate a body; and
// the struct table of defstruct, which bind-struct reads.
#pragma once

#include "core/value.h"

namespace tolvar {

// A compiled variable is stored into its slot, a symbol assigned relative
// to the current object; anything else raises error 2 with it.
void bind_variable(Value target, Value value);
// Whether the keyword, less its first character, is spelt as the symbol's
// name (so that :a, and also xa, name a); no for anything but a symbol
// with a name of two characters or more.
bool keyword_names_symbol(Value symbol, Value keyword);
// The value after the first key naming the symbol in a list of keys and
// values, or no value.
Value keyword_arg_value(Value name, Value list);
// The struct table maps a structure name to its field tree; a later
// definition replaces an earlier one.
void record_struct_definition(Value name, Value field_tree);

}  // namespace tolvar
