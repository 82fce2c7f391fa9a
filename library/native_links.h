// The link between a language object and its native object: the object's
// native link word holds nil or the pointer value of kind cpp object that
// owns the native object, and the native object (from PersistenceObject
// on) holds its language object.
#pragma once

#include "core/value.h"

namespace tolvar {

class ObjectCore;
class PersistenceObject;

// The pointer value in the native link; error 2 with the object when it
// is no object or has no native object.
Value object_cpp_link(Value object);
// The native object itself; the same error.
ObjectCore* object_to_cpp_object(Value object);
bool object_opened(Value object);
// Self's native object when it is a PersistenceObject (it has a language
// object and a constructor list); error 2 with self otherwise.
PersistenceObject* self_persistence_object();

// Links the object to the native object of a pointer value (nil unlinks).
// The pointer value it replaces is left holding address 0, so that only
// one pointer value ever owns a native object.
void bind_cpp_object(Value object, Value pointer);

// Makes the native object of an instance with its class's factory, links
// it and gives it the instance. A class without factory makes nothing; a
// factory that makes no PersistenceObject has what it made released and
// raises error 2 with the instance.
void create_cpp_object(Value instance);

}  // namespace tolvar
