// A library that stands for one planted where the program might load it by
// mistake: once loaded, it marks the process with an environment variable.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableA("TOLVAR_PLANTED_LIBRARY_RAN", "1");
    return TRUE;
}
