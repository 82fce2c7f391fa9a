// What the object system installs in core at its initialisation: symbol
// lookup inside an object context, definitions, and the printing of
// instances and classes.
#pragma once

namespace tolvar {

void install_object_lookup();
void install_object_definitions();
void install_object_printing();

}  // namespace tolvar
