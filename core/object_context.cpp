#include "core/object_context.h"

#include "core/symbols.h"

namespace tolvar {

// No class records yet: an object context reads the global values.
bool object_symbol_bound(Value symbol) { return symbol_global_value(symbol) != no_value; }
Value object_symbol_value(Value symbol) { return symbol_global_value(symbol); }
void set_object_symbol_value(Value symbol, Value value) { set_symbol_global_value(symbol, value); }

}  // namespace tolvar
