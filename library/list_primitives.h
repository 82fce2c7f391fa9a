// Registrations of the list module's files, called by lists_module_init.
#pragma once

namespace tolvar {

void register_list_structure();  // tests, car and cdr, positions, setters, access, copies
void register_list_building();   // cons, list, append, partition, the counting loops
void register_list_search();     // membership, associations, property lists, removal
void register_sort();

}  // namespace tolvar
