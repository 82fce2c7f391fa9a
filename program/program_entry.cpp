// The entry of tolvar.exe.
#include <windows.h>

#include "program/services.h"
#include "program/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
    tolvar::install_program_services();
    return tolvar::run_program(instance, command_line);
}
