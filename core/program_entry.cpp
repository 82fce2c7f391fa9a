// The program's entry.
#include <windows.h>

#include "core/handles.h"
#include "core/memory.h"
#include "core/startup.h"

using namespace tolvar;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    volatile int stack_mark = 0;
    app_instance = instance;
    c_stack_base = reinterpret_cast<uint8_t*>(const_cast<int*>(&stack_mark));
    MemoryProfile profile{16384, 65536, 16384, 200000, 1000000, 1000000, 1000000, 0, 0};
    if (!setup_memory_zones(profile, 32u << 20)) return 0;
    dispose_memory_zones();
    free_all_handles();
    return 1;
}
