// Linking language objects to their native objects.
#include "library/native_links.h"

#include "core/current_object.h"
#include "core/errors.h"
#include "core/object_records.h"
#include "library/native_objects.h"

namespace tolvar {

// An object's native link word, at the same place in classes and instances.
static Value native_link_of(Value object) { return instance_header(object)->native_link; }

Value object_cpp_link(Value object) {
    if (!is_object(object) || native_link_of(object) == nil) raise_error(ERR_TYPE, object);
    return native_link_of(object);
}

ObjectCore* object_to_cpp_object(Value object) {
    ObjectCore* native = native_object_of(object_cpp_link(object));
    if (!native) raise_error(ERR_TYPE, object);
    return native;
}

bool object_opened(Value object) { return is_object(object) && native_link_of(object) != nil; }

PersistenceObject* self_persistence_object() {
    PersistenceObject* object = as_persistence(object_to_cpp_object(self));
    if (!object) raise_error(ERR_TYPE, self);
    return object;
}

void bind_cpp_object(Value object, Value pointer) {
    if (!is_object(object)) raise_error(ERR_TYPE, object);
    if (pointer != nil && (tag_of(pointer) != T_POINTER || pointer_kind(pointer) != PK_CPP_OBJECT)) {
        raise_error(ERR_TYPE, pointer);
    }
    Value old = native_link_of(object);
    if (old == pointer) return;
    if (old != nil) cell_of(old)->word1 = 0;
    instance_header(object)->native_link = pointer;
}

void create_cpp_object(Value instance) {
    uint32_t factory = class_record(class_of(instance))->factory;
    if (!factory) return;
    RootedValue pointer(reinterpret_cast<NativeFactory>(factory)());
    ObjectCore* made = native_object_of(pointer);
    PersistenceObject* object = as_persistence(made);
    if (!object) {
        cell_of(pointer)->word1 = 0;
        if (made) made->release();
        raise_error(ERR_TYPE, instance);
    }
    bind_cpp_object(instance, pointer);
    object->language_object = instance;
}

}  // namespace tolvar
