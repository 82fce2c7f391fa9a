// Slots: their descriptors and attribute blocks, the layout of instance
// storage, instances, and slot access with readers, writers and links.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

// Slot attribute keywords.
extern Value kw_default, kw_initform, kw_initialize, kw_allocate, kw_link, kw_linker, kw_list, kw_type,
    kw_reader, kw_writer, kw_chooser, kw_editable, kw_invalidate, kw_info, kw_write;
extern Value sym_boolean, sym_byte, sym_word, sym_find_link, sym_invalidate, sym_configuration,
    sym_config_pathname, sym_auto_initialize, sym_close, sym_initialize;

void intern_slot_keywords();

void define_slot(Value klass, Value name, Value attributes);
void add_slot_attribute(Value klass, Value name, Value attribute, Value value);
Value get_slot_attribute(Value attribute, Value descriptor);
void put_slot_attribute(Value attribute, Value descriptor, Value value);
void privatize_slot_descriptor(Value klass, Value descriptor);
void propagate_slot_default(Value klass, Value name, Value value);

void layout_instance_slots(Value klass);
Value instantiate_class(Value klass);

// The stored value of a slot of an object (a class reads the class-level
// value); every access to an instance is bounds-checked against the
// instance's own block.
Value get_native_slot(Value object, Value descriptor);
void set_native_slot(Value object, Value descriptor, Value value);

Value self_slot_descriptor(Value name);
// The descriptor of self's slot of that name; error 2 with the name when
// no object is current or its class has no such slot.
Value self_slot(Value name);
Value slot_initial_value(Value name);
Value read_slot_value(Value descriptor);
Value read_slot_reference(Value descriptor);
Value write_slot_value(Value descriptor, Value value);
Value call_find_link(Value reference, Value name);

// Gives the evaluator's link primitives their work.
void install_link_primitives();

}  // namespace tolvar
