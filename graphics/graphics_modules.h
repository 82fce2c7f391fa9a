// The module initialisations of the graphics layer, in the order of the
// master table.
#pragma once

namespace tolvar {

void clipping_module_init();
void colours_module_init();
void drawing_module_init();
void pens_and_patterns_module_init();
void points_module_init();
void rectangles_module_init();

}  // namespace tolvar
