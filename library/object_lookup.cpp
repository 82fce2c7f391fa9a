// Symbols inside an object context (self a class or an instance): the
// object's override list first, then a single owner's global definition,
// then the class table of the object's class: a method or value, or a slot,
// whose storage answers when it is allocated; everything else falls back
// to the global value.
#include "core/current_object.h"
#include "core/eval.h"
#include "core/library_services.h"
#include "core/object_records.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "library/object_system.h"
#include "library/slots.h"

namespace tolvar {

// The override association of the symbol, or nil.
static Value find_override(Value symbol) {
    for (Value o = object_overrides(self); is_pair(o); o = cdr(o)) {
        Value a = car(o);
        if (is_pair(a) && car(a) == symbol) return a;
    }
    return nil;
}

// The class-table entry of the symbol for self's class; a symbol that has
// no selector index has no entry in any table.
static inline Value class_entry(Value symbol) {
    if (symbol_record(symbol)->selector == NO_INDEX) return unbound;
    return object_slot_by_index(class_of(self), symbol);
}

static Value make_link_cell(Value reference, Value resolved) {
    return make_value(T_LINK, payload_of(cons(reference, resolved)));
}

// The value of an allocated slot of self, resolving a link slot on its
// first read.
static Value slot_value(Value symbol, Value descriptor) {
    Value v = get_native_slot(self, descriptor);
    SlotBlock* b = slot_block(descriptor_block(descriptor));
    if (!b->link) return v;
    Value linker = b->linker;
    if (linker != nil) {
        if (tag_of(v) == T_LINK) return cdr(v);
        Value resolved = is_symbol(linker) && tag_of(symbol_global_value(linker)) == T_FUNCTION
                             ? apply_value(linker, v)
                             : call_find_link(v, symbol);
        set_native_slot(self, descriptor, make_link_cell(v, resolved));
        return resolved;
    }
    if (is_object(v)) return v;
    Value resolved = call_find_link(v, symbol);
    set_native_slot(self, descriptor, resolved);
    return resolved;
}

static Value lookup_value(Value symbol) {
    Value override = find_override(symbol);
    if (override != nil) return cdr(override);
    const SymbolRecord* r = symbol_record(symbol);
    if (owner_is_class(r->owner)) return r->value;
    Value e = class_entry(symbol);
    if (e == unbound) return symbol_global_value(symbol);
    if (!is_slot_descriptor(e)) return e;
    if (!slot_block(descriptor_block(e))->allocate) return symbol_global_value(symbol);
    return slot_value(symbol, e);
}

static bool lookup_bound(Value symbol) {
    Value override = find_override(symbol);
    if (override != nil) return cdr(override) != no_value;
    const SymbolRecord* r = symbol_record(symbol);
    if (owner_is_class(r->owner)) return r->value != no_value && class_in_genealogy(class_of(self), r->owner);
    Value e = class_entry(symbol);
    if (e == unbound) return symbol_global_value(symbol) != no_value;
    if (!is_slot_descriptor(e)) return e != no_value;
    SlotBlock* b = slot_block(descriptor_block(e));
    if (!b->allocate) return symbol_global_value(symbol) != no_value;
    if (b->link) return true;
    return get_native_slot(self, e) != no_value;
}

static bool lookup_both(Value symbol, Value* value) {
    Value override = find_override(symbol);
    if (override != nil) return (*value = cdr(override)) != no_value;
    const SymbolRecord* r = symbol_record(symbol);
    if (owner_is_class(r->owner)) {
        *value = r->value;
        return r->value != no_value && class_in_genealogy(class_of(self), r->owner);
    }
    Value e = class_entry(symbol);
    if (e == unbound) return (*value = symbol_global_value(symbol)) != no_value;
    if (!is_slot_descriptor(e)) return (*value = e) != no_value;
    SlotBlock* b = slot_block(descriptor_block(e));
    if (!b->allocate) return (*value = symbol_global_value(symbol)) != no_value;
    if (b->link) {
        *value = slot_value(symbol, e);
        return true;
    }
    return (*value = get_native_slot(self, e)) != no_value;
}

static void lookup_set(Value symbol, Value value) {
    Value klass = class_of(self);
    Value e = object_slot_by_index(klass, symbol);
    if (e == unbound) {
        set_symbol_global_value(symbol, value);
        return;
    }
    if (!is_slot_descriptor(e)) {
        set_object_slot_by_index(klass, symbol, value);
        return;
    }
    SlotBlock* b = slot_block(descriptor_block(e));
    if (!b->allocate) {
        set_symbol_global_value(symbol, value);
        return;
    }
    if (!b->link || b->linker == nil) {
        set_native_slot(self, e, value);
        return;
    }
    Value stored = get_native_slot(self, e);
    if (tag_of(stored) == T_LINK) set_cdr_raw(stored, value);
    else set_native_slot(self, e, make_link_cell(no_value, value));
}

void install_object_lookup() {
    library_services.object_symbol_bound = lookup_bound;
    library_services.object_symbol_value = lookup_value;
    library_services.object_symbol_lookup = lookup_both;
    library_services.set_object_symbol_value = lookup_set;
}

}  // namespace tolvar
