/*
 * Keeps the program's instance and window handles and carries out two exit steps: disposing of the
 * memory zones and unregistering the frame's window class.
 */
#include "core/startup.h"

#include <windows.h>

#include "core/memory.h"

namespace tolvar {

void* app_instance = nullptr;
void* frame_window = nullptr;
void* mdi_client_window = nullptr;

void exit_cleanup() {
    dispose_memory_zones();
}

void unregister_frame_class() {
    UnregisterClassA("FrameWClass", static_cast<HINSTANCE>(app_instance));
}

}  // namespace tolvar
