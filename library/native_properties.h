// The properties of a native object: what its constructor list gives for a
// key, else the initial value of the slot of the same name, and the slots
// of self filled from them.
#pragma once

#include "core/value.h"

namespace tolvar {

class PersistenceObject;

// The tail of the first property list of the constructor list that holds
// the key (keys by identity), or nil.
Value search_constructor_list(PersistenceObject* object, Value key);

// The value given for the slot's keyword in the constructor list, else the
// slot's initial value in self's class. A name that is no slot of self's
// class, where the list gives nothing, raises error 2 with the name.
Value cpp_object_property(PersistenceObject* object, Value name);

// The slots of the object's language object's class whose :initialize? is
// t (set in self, a link slot raw) or :write (through the writer), each
// from cpp_object_property.
void initialize_setable_slots(PersistenceObject* object);
void initialize_writable_slots(PersistenceObject* object);

}  // namespace tolvar
