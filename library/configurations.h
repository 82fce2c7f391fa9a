// Configurations and constructor lists. A configuration is a list
// (header properties children . pages) that describes one object; an
// object's constructor list is the configurations its properties are read
// from, gathered when it is set up: its initargs, its parent's
// configurations that name it, its own and its classes' configurations.
#pragma once

#include "core/value.h"

namespace tolvar {

class PersistenceObject;

// The symbols of the persistence module, read by name in the current
// object context or compared (name is the evaluator's sym_name).
extern Value kw_name, kw_parent, kw_initargs;
extern Value sym_standard_name, sym_dispatch_property, sym_obj_page, sym_page_parent, sym_parent,
    sym_find_self_config, sym_owners_inited, sym_init_owners, sym_inherit_configuration,
    sym_find_page_constructor, sym_reverse, sym_config_creator, sym_config_parent_creator, sym_resolve_string;

// The parts of a configuration and of a header. nil answers nil; any other
// value that is no list raises error 2 with it.
Value config_header(Value configuration);
Value config_properties(Value configuration);
Value config_children(Value configuration);
Value header_name(Value header);

// Builds the constructor list of the object (self is its language object),
// stores it in the object and answers it.
Value persistence_setup_constructor(PersistenceObject* object, Value initargs);

// Enters an initarg into a configuration; a key that is a list is a path
// through child configurations, made where missing.
Value put_initarg(Value key, Value value, Value configuration);

// The configuration among the children that describes self, or nil.
Value find_self_config(Value children);

void intern_persistence_symbols();
void register_configuration_primitives();

}  // namespace tolvar
