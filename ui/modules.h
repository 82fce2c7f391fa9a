// The module initialisations of the window system, called by the master
// table (program/) in the master order.
#pragma once

namespace tolvar {

void events_module_init();   // the selectors, Appl, InQuit?, the window classes, the event primitives
void offscreens_module_init();  // the offscreen primitives, animate-rect, the offscreen and row-mask methods
void transition_effects_module_init();  // the copies to the screen, the effects' steps and kinds
void windows_module_init();  // obj-window, with-drawing, with-system-drawing, invalidation, the font methods
void menus_module_init();    // obj-menu, hilite-menu, get-menubar-height
void buttons_module_init();  // obj-button
void captions_module_init();  // obj-caption
void checkboxes_module_init();  // obj-checkbox
void choices_module_init();  // obj-choice
void pictures_module_init();  // obj-picture, the picture methods of obj-window, the picture primitives
void movies_module_init();   // obj-movie, draw-picture-file and the movie list's primitives with QuickTime; get-duration-movie, quicktime?, get-picture-file-frame
void tables_module_init();   // obj-table
void scrolling_module_init();  // the scroll methods of obj-window
void modifier_keys_module_init();  // shift-key?, capslock-key?, option-key?, control-key?, cmd-key?, menu-key?
void blotter_module_init();  // get-blotter
void printing_module_init();  // the print methods of obj-window, the print primitives, Print-Error
void regions_module_init();  // the region primitives, drag-setup, drag-action, drag-terminate

}  // namespace tolvar
