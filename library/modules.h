// The module initialisations of the language library and the object
// system, called by the master table (program/) in the master order.
#pragma once

namespace tolvar {

void lists_module_init();
void equality_module_init();          // equality and predicates
void numbers_module_init();
void object_system_module_init();     // obj-root, classes, instances, slots
void strings_module_init();           // strings and characters
void types_module_init();             // type-of and type?
void persistence_module_init();       // the native bases' classes, configurations
void intercode_module_init();         // codes of 16 triples a user types in

}  // namespace tolvar
