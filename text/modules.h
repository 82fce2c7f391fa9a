// The module initialisations of the styled text, called by the master
// table (program/) in the master order.
#pragma once

namespace tolvar {

void text_objects_module_init();  // obj-device, obj-text and the symbols the text sends and reads

}  // namespace tolvar
