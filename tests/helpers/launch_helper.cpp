// launch_helper.exe: the program the launching tests start. Without an
// argument it makes a window and runs its message loop (so that it becomes
// ready for input) until its thread gets WM_QUIT, or for 30 seconds at
// most. With a document as its argument, as a file association starts it,
// it writes the argument into the file DOCUMENT.opened and ends.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
    std::string document = command_line ? command_line : "";
    if (!document.empty()) {
        if (document.front() == '"') document = document.substr(1, document.find('"', 1) - 1);
        if (std::FILE* f = std::fopen((document + ".opened").c_str(), "w")) {
            std::fputs(command_line, f);
            std::fclose(f);
        }
        return 0;
    }
    CreateWindowExA(0, "STATIC", "launch helper", WS_OVERLAPPED, 0, 0, 100, 50, nullptr, nullptr, instance, nullptr);
    SetTimer(nullptr, 0, 30000, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) break;
        DispatchMessageA(&msg);
    }
    return 0;
}
