#include "tests/support/host_programs.h"

#include <windows.h>

namespace tolvar::test {

SharedFolder::SharedFolder(const std::string& prefix) {
    static unsigned serial = 0;
    name_ = "/tmp/" + prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    CreateDirectoryA(windows(name_).c_str(), nullptr);
}

SharedFolder::~SharedFolder() { run_host("rm -rf '" + name_ + "'"); }

std::string SharedFolder::windows(std::string host_path) {
    for (char& c : host_path) {
        if (c == '/') c = '\\';
    }
    return "Z:" + host_path;
}

void run_host(const std::string& command) {
    static unsigned serial = 0;
    std::string done = "/tmp/tolvar-done-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    std::string line = "/bin/sh -c \"" + command + "; touch '" + done + "'\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string mark = SharedFolder::windows(done);
    for (int waited = 0; waited < 120000 && GetFileAttributesA(mark.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 10) {
        Sleep(10);
    }
    DeleteFileA(mark.c_str());
}

std::string host_program(std::initializer_list<const char*> candidates) {
    for (const char* path : candidates) {
        if (GetFileAttributesA(SharedFolder::windows(path).c_str()) != INVALID_FILE_ATTRIBUTES) return path;
    }
    return "";
}

}  // namespace tolvar::test
