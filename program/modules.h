// The module initialisation of the program itself, called by the master
// table in the master order.
#pragma once

namespace tolvar {

void main_module_init();  // toplevel-loop, get-menubar?, boot-time

}  // namespace tolvar
