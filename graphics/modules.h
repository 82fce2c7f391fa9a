// The module initialisations of the graphics layer, called by the master
// table (program/) in the master order. Those that give windows their
// drawing methods register them on obj-window, which the window system
// makes before them; booted without the window system (the graphics
// layer's own tests) they register their primitives only.
#pragma once

namespace tolvar {

void clipping_module_init();           // clip-rect
void colours_module_init();            // the application palette, colours, the colour dialog
void cursors_module_init();            // symbolic-cursor, set-cursor, the arrow and the watch
void drawing_module_init();            // lines, text and shapes, the 3-D primitives
void fonts_module_init();              // Fonts, choose-font
void pens_and_patterns_module_init();  // the global patterns, pen-size, pen-mode, with-pattern
void points_module_init();
void polygons_module_init();           // frame-poly, paint-poly, poly->rgn, points in polygons and ovals
void rectangles_module_init();         // and the selector keywords

}  // namespace tolvar
