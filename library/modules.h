// The module initialisations of the language library and the object
// system, called by the master table (program/) in the master order.
#pragma once

namespace tolvar {

void arrays_module_init();
void bind_forms_module_init();        // the bind forms and the struct table
void format_module_init();
void hash_tables_module_init();
void lists_module_init();
void equality_module_init();          // equality and predicates
void numbers_module_init();
void object_system_module_init();     // obj-root, classes, instances, slots
void strings_module_init();           // strings and characters
void text_buffer_module_init();       // symbolic search, character sets
void types_module_init();             // type-of and type?
void persistence_module_init();       // the native bases' classes, configurations
void position_module_init();
void sets_module_init();
void vectors_module_init();
void intercode_module_init();         // codes of 16 triples a user types in
void buffer_search_module_init();     // search-buffer-subr, search-not-ascii
void buffer_comparison_module_init(); // compare-buffers

}  // namespace tolvar
