// Reading, testing and assigning a symbol relative to the current object.
// At top level a symbol names its global value, except that a symbol whose
// owner is a single class (the method only that class defines) counts as
// unbound there; inside an object the object's own things come first.
#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/library_services.h"
#include "core/symbols.h"

namespace tolvar {

static bool owner_is_class(uint32_t owner) { return tag_of(owner) == T_CLASS && payload_of(owner) != 0; }

bool symbol_bound(Value symbol) {
    if (self == no_current_object) {
        const SymbolRecord* r = symbol_record(symbol);
        return r->value != no_value && !owner_is_class(r->owner);
    }
    return library_services.object_symbol_bound(symbol);
}

Value symbol_value(Value symbol) {
    if (self == no_current_object) return symbol_global_value(symbol);
    return library_services.object_symbol_value(symbol);
}

void set_symbol_value(Value symbol, Value value) {
    if (self == no_current_object || owner_is_class(symbol_record(symbol)->owner)) {
        set_symbol_global_value(symbol, value);
        return;
    }
    library_services.set_object_symbol_value(symbol, value);
}

Value eval_symbol(Value symbol) {
    if (self == no_current_object) {
        const SymbolRecord* r = symbol_record(symbol);
        if (r->value == no_value || owner_is_class(r->owner)) raise_error(ERR_UNBOUND, symbol);
        return r->value;
    }
    Value value;
    if (!library_services.object_symbol_lookup(symbol, &value)) raise_error(ERR_UNBOUND, symbol);
    return value;
}

}  // namespace tolvar
