#include "system/quit.h"

#include <windows.h>

#include "ui/event_pump.h"

namespace tolvar {

int16_t language = 0;

void quit() { quit_now(); }

void quit_now() {
    PostQuitMessage(0);
    while (!process_exit_requested) process_all_events();
}

}  // namespace tolvar
