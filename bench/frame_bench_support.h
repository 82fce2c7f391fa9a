// The benchmarks that open windows run as the program does: under a frame
// window of the frame class, shown, with every module booted. The frame is
// destroyed and its last messages drained before the exit clean-up.
#pragma once

#include <windows.h>

#include "bench/bench_support.h"
#include "core/boot.h"
#include "core/frames.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/memory.h"
#include "core/seams.h"
#include "program/master_modules.h"
#include "program/services.h"
#include "program/way_out.h"
#include "ui/events/frame_window.h"

namespace tolvar::bench {

// Runs body inside the bottom frame, the frame window shown; answers the
// process's exit status.
template <typename F>
int run_under_frame(F body) {
    install_program_services();
    seam::modal_alert = silent_alert;
    MemoryProfile profile{16384, 65536, 16384, 400000, 4000000, 1000000, 1000000, 0, 0};
    setup_memory_zones(profile, 64u << 20);
    app_instance = GetModuleHandleA(nullptr);
    register_frame_class();
    HWND frame = CreateWindowExA(0, FRAME_CLASS_NAME, "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 520,
                                 nullptr, nullptr, static_cast<HINSTANCE>(app_instance), nullptr);
    frame_window = frame;
    ShowWindow(frame, SW_SHOW);
    {
        BottomFrame bottom;
        boot_init(master_modules);
        body();
        DestroyWindow(frame);
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        frame_window = nullptr;
        exit_cleanup();
    }
    free_all_handles();
    return 0;
}

}  // namespace tolvar::bench
