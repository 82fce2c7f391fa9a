// Reading a native object's properties from its constructor list, and
// filling slots from them.
#include "library/native_properties.h"

#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/object_records.h"
#include "core/reader.h"
#include "core/registration.h"
#include "library/classes.h"
#include "library/lists.h"
#include "library/native_objects.h"
#include "library/slots.h"

namespace tolvar {

Value search_constructor_list(PersistenceObject* object, Value key) {
    for (Value l = object->constructor_list; is_pair(l); l = cdr(l)) {
        Value configuration = car(l);
        if (!is_pair(configuration) || !is_pair(cdr(configuration))) continue;
        Value tail = plist_tail(key, car(cdr(configuration)));
        if (tail != nil) return tail;
    }
    return nil;
}

// The slot of self's class of that name, or unbound.
static Value slot_of_self(Value name) { return is_object(self) ? class_slot_descriptor(class_of(self), name) : unbound; }

Value cpp_object_property(PersistenceObject* object, Value name) {
    if (!is_symbol(name)) raise_error(ERR_TYPE, name);
    Value tail = search_constructor_list(object, symbol_to_keyword(name));
    if (tail != nil) return plist_value(tail);
    if (slot_of_self(name) == unbound) raise_error(ERR_TYPE, name);
    return slot_initial_value(name);
}

// Each slot of the language object's class whose :initialize? is the
// marker, from the highest index down, with its property.
template <typename Store>
static void initialize_slots(PersistenceObject* object, Value marker, Store store) {
    Value instance = object->language_object;
    if (!is_object(instance)) raise_error(ERR_TYPE, self);
    Value klass = class_of(instance);
    for (int32_t i = class_record(klass)->table_size - 1; i >= 0; --i) {
        Value d = table_entry(class_record(klass)->table, static_cast<uint32_t>(i));
        if (!is_slot_descriptor(d) || slot_block(descriptor_block(d))->initialize != marker) continue;
        Value name = slot_block(descriptor_block(d))->name;
        store(name, cpp_object_property(object, name));
    }
}

void initialize_setable_slots(PersistenceObject* object) {
    initialize_slots(object, t_object, [](Value name, Value value) {
        Value own = slot_of_self(name);
        if (own != unbound && slot_block(descriptor_block(own))->link) set_native_slot(self, own, value);
        else set_symbol_value(name, value);
    });
}

void initialize_writable_slots(PersistenceObject* object) {
    initialize_slots(object, kw_write, [](Value name, Value value) {
        Value own = slot_of_self(name);
        if (own == unbound) raise_error(ERR_TYPE, name);
        write_slot_value(own, value);
    });
}

}  // namespace tolvar
