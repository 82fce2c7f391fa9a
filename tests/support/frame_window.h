// For the program's native tests: while alive, the program's frame window
// (with its MDI client) exists, hidden, as frame_window; afterwards the
// messages it left are drained.
#pragma once

#include <windows.h>

#include "core/host.h"
#include "ui/events/frame_window.h"

namespace tolvar::test {

class FrameWindow {
public:
    FrameWindow() {
        if (!app_instance) app_instance = GetModuleHandleA(nullptr);
        register_frame_class();
        frame_window = CreateWindowExA(0, FRAME_CLASS_NAME, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                       static_cast<HINSTANCE>(app_instance), nullptr);
    }
    ~FrameWindow() {
        if (frame_window) DestroyWindow(static_cast<HWND>(frame_window));
        frame_window = nullptr;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;
    void* handle() const { return frame_window; }
};

}  // namespace tolvar::test
