// The four bases of the native object chain: their marks, their default
// operations, their storage and their factories.
#include "library/native_objects.h"

#include <cstdlib>

#include "core/collector.h"
#include "core/current_object.h"
#include "core/eval.h"
#include "core/library_services.h"
#include "core/object_records.h"
#include "core/special_forms.h"
#include "library/classes.h"
#include "library/configurations.h"
#include "library/lists.h"
#include "library/slots.h"

namespace tolvar {

static void* allocate_from_c_heap(uint32_t bytes) { return std::malloc(bytes); }
static void free_to_c_heap(void* storage) { std::free(storage); }

void* (*native_storage_allocate)(uint32_t) = allocate_from_c_heap;
void (*native_storage_free)(void*) = free_to_c_heap;

void ObjectCore::mark() {}

void ObjectCore::release() { native_storage_free(this); }

void StaticDataObject::mark() { gc_mark(name); }

void StaticDataObject::setup_name(Value initargs) {
    Value tail = plist_tail(kw_name, initargs);
    if (tail == nil) return;
    name = plist_value(tail);
    set_symbol_value(sym_name, name);
}

void PersistenceObject::mark() {
    StaticDataObject::mark();
    gc_mark(language_object);
    gc_mark(constructor_list);
}

// A name given before stays; otherwise it comes from the initargs, from the
// object's own configuration, or from standard-name.
void PersistenceObject::setup_name(Value initargs) {
    if (is_true_value(symbol_value(sym_name))) return;
    Value tail = plist_tail(kw_name, initargs);
    if (tail != nil) {
        name = plist_value(tail);
    } else {
        Value c = symbol_value(sym_configuration);
        bool of_its_class = is_instance(language_object) &&
                            value_in_object_context(class_of(language_object), sym_configuration) == c;
        if (is_true_value(c) && !of_its_class) name = header_name(config_header(c));
        if (name == nil) {
            Value standard = symbol_value(sym_standard_name);
            name = standard == no_value ? nil : standard;
        }
    }
    set_symbol_value(sym_name, name);
}

void PersistenceObject::open() {
    name = symbol_value(sym_name);
    language_object = self;
}

Value PersistenceObject::get_title() {
    Value reference = get_title_ref();
    if (reference == nil) return nil;
    return apply_value(symbol_value(sym_resolve_string), reference);
}

Value PersistenceObject::setup_constructor(Value initargs) { return persistence_setup_constructor(this, initargs); }

Value root_object_factory() { return make_native_object<ObjectCore>(); }
Value static_data_factory() { return make_native_object<StaticDataObject>(); }
Value persistence_factory() { return make_native_object<PersistenceObject>(); }
Value interface_factory() { return make_native_object<InterfaceBase>(); }

static void mark_object(void* object) { static_cast<ObjectCore*>(object)->mark(); }
static void release_object(void* object) { static_cast<ObjectCore*>(object)->release(); }

void install_native_object_hooks() {
    library_services.mark_native_object = mark_object;
    library_services.release_native_object = release_object;
    library_services.free_native_object = [](void* object) { native_storage_free(object); };
}

}  // namespace tolvar
