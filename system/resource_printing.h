// Resource pointer values print by what the resource manager knows of them
// (id, type, name, handle and size); installed by the resource files module.
#pragma once

namespace tolvar {

void install_resource_printer();

}  // namespace tolvar
