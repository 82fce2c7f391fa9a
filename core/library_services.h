// What core asks of the library above it, one table: the object system's
// lookup inside an object, its definitions, its native objects and its
// printing, the equality and selectors the Prolog engine uses, the type
// match of typecase and the link slots. The library's modules fill their
// entries at their initialisation (the file named with each group); until
// then each entry answers as core alone can, as in the native tests of
// core. (What the program fills is a seam: core/seams.h.)
#pragma once

#include "core/value.h"

namespace tolvar {

struct LibraryServices {
    // Symbol lookup inside an object context (self is a class or an
    // instance): the object's overrides, its class's methods, values and
    // slots, then the global value (library/object_lookup.cpp). Until then
    // they read and write the global value. object_symbol_lookup answers
    // both at once: whether the symbol is bound, and when it is, its value
    // in *value (a link slot resolved, as object_symbol_value does).
    bool (*object_symbol_bound)(Value symbol);
    Value (*object_symbol_value)(Value symbol);
    bool (*object_symbol_lookup)(Value symbol, Value* value);
    void (*set_object_symbol_value)(Value symbol, Value value);

    // What define does with a name and its value once the value is made,
    // and what defslot does with a slot of self: selector tables,
    // definitions inside a class, slot descriptors
    // (library/object_definitions.cpp). Until then a definition sets the
    // symbol's value and a slot cannot be defined (error 2).
    void (*define_name)(Value name, Value value);
    void (*define_slot_of_self)(Value name, Value attributes);
    // Where defstruct records a structure's field tree: the struct table
    // of the bind forms (library/bind_forms.cpp). Until then (null)
    // defstruct raises error 47.
    void (*struct_definition_recorder)(Value name, Value field_tree);

    // The native objects behind pointer values of kind "cpp object"
    // (library/native_objects.cpp): marked through their mark operation
    // and released when their pointer value dies; at exit their storage is
    // freed without release. Null until then: nothing is marked or freed.
    void (*mark_native_object)(void* object);
    void (*release_native_object)(void* object);
    void (*free_native_object)(void* object);

    // The printed forms of instances and classes
    // (library/object_printing.cpp); until then #<instance> and #<class>.
    void (*print_instance)(Value instance);
    void (*print_class)(Value klass);

    // equal? of two atomic terms for unification (library/equality.cpp);
    // until then the words are compared.
    bool (*prolog_atoms_equal)(Value a, Value b);
    // The selector bookkeeping of a name defclause defines at the top level
    // (library/object_primitives.cpp); until then nothing is done.
    void (*prolog_clause_selector)(Value name);

    // The type match of typecase (library/types.cpp) and the work of
    // get-reference, set-reference!, reset-link and linked? over the link
    // slots of self (library/link_primitives.cpp). Until then each raises
    // error 47.
    bool (*type_match)(Value v, Value type);
    Value (*get_reference)(Value slot);
    Value (*set_reference)(Value slot, Value value);
    Value (*reset_link)(Value slot);
    Value (*linked)(Value slot);
};
extern LibraryServices library_services;

}  // namespace tolvar
