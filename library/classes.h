// Classes and their inheritance, class tables and the selector index of
// symbols, definitions reaching subclasses, overrides.
#pragma once

#include <cstdint>

#include "core/registration.h"
#include "core/value.h"

namespace tolvar {

using Factory = void*;

extern Value sym_obj_root;
extern Value obj_root_class;
extern Value sym_system_p;
extern Value sym_system_classes;

// Making classes.
Value make_class_table(uint32_t entries);
Value make_class_block();
Value make_language_class(const char* name, Factory factory, Value parents);
void link_parent_class(Value klass, Value parent);
void copy_parent_table(Value klass, Value parent);
void add_to_system_classes(Value klass);

// Queries.
Value object_superclass(Value object);
Value instance_class_name(Value object);
bool class_inherits_name(Value klass, Value name);
bool instance_inherits(Value object, Value name);
bool class_in_genealogy(Value klass, Value ancestor);
bool is_mixin_class(Value v);

// Selectors and class tables.
extern uint16_t selector_counter;
void assign_selector_index(Value symbol);
void ensure_selector_index(Value receiver, Value selector, bool method);
Value object_slot_by_index(Value klass, Value selector);
void set_object_slot_by_index(Value klass, Value selector, Value value);
void grow_class_table(Value klass, uint32_t index);
Value class_method_entry(Value klass, Value selector);
Value class_slot_descriptor(Value klass, Value selector);
void define_in_class(Value klass, Value selector, Value value);
Value define_class_method(Value klass, const char* name, NativeFunction function, uint32_t arity);

Value register_method0(Value klass, const char* name, Subr0 f);
Value register_method1(Value klass, const char* name, Subr1 f);
Value register_method2(Value klass, const char* name, Subr2 f);
Value register_method3(Value klass, const char* name, Subr3 f);
Value register_method4(Value klass, const char* name, Subr4 f);
Value register_method5(Value klass, const char* name, Subr5 f);
Value register_method6(Value klass, const char* name, Subr6 f);
Value register_method7(Value klass, const char* name, Subr7 f);
Value register_method8(Value klass, const char* name, Subr8 f);

// The value of a symbol with self set to the object for the lookup only.
Value value_in_object_context(Value object, Value symbol);

// The owner word of a symbol.
constexpr uint32_t OWNER_NONE = 0;
constexpr uint32_t OWNER_SEVERAL = end_marker;
inline bool owner_is_class(uint32_t owner) { return tag_of(owner) == T_CLASS && payload_of(owner) != 0; }

}  // namespace tolvar
