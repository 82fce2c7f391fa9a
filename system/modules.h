// The module initialisations of the files, resources and system services,
// called by the master table (program/) in the master order.
#pragma once

namespace tolvar {

void database_module_init();  // the record database primitives and their printer
void files_module_init();
void pathname_module_init();
void resource_files_module_init();
void clipboard_module_init();      // the scrap on the clipboard
void sound_module_init();          // Sound-Queue and the sound primitives
void system_module_init();         // quit, the language, screen and desktop
void time_module_init();           // time and date
void mail_and_urls_module_init();  // tolvar-send-mail, open-url
void decimal_mark_module_init();   // get-dotmark

}  // namespace tolvar
