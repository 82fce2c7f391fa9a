// The module initialisations of the styled text, called by the master
// table (program/) in the master order.
#pragma once

namespace tolvar {

void text_objects_module_init();  // obj-device, obj-text, the symbols the text sends and reads, the engine's methods
void styled_text_module_init();   // the model's methods of obj-text and its hook selectors

}  // namespace tolvar
