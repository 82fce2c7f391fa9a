// Starting other programs, and opening documents with their programs.
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "core/registration.h"
#include "core/host.h"
#include "core/seams.h"
#include "library/lists.h"
#include "system/pathnames.h"
#include "system/shell_links.h"

namespace tolvar {

namespace {

// A path with a drive or a root; any other is taken relative to the
// program's own folder, never the current directory (which the file
// dialogs change).
std::string program_relative(const std::string& path) {
    bool rooted = (path.size() >= 2 && path[1] == ':') || path[0] == '\\' || path[0] == '/';
    if (rooted) return path;
    char program[MAX_PATH] = "";
    GetModuleFileNameA(static_cast<HMODULE>(app_instance), program, sizeof program);
    std::string folder = program;
    return folder.substr(0, folder.find_last_of('\\') + 1) + path;
}

// A document opens with its program through the shell (the process
// information then stays all zero); otherwise the program is started and
// waited for until it is ready for input. A true quit flag quits this
// program once the other one is on its way.
bool launch_process(const std::string& program, const std::string& document, bool quit_after,
                    PROCESS_INFORMATION& info) {
    std::memset(&info, 0, sizeof info);
    if (!document.empty()) {
        HINSTANCE result = ShellExecuteA(static_cast<HWND>(frame_window), "open", document.c_str(), nullptr, "C:\\",
                                         SW_SHOW);
        if (reinterpret_cast<INT_PTR>(result) <= 32) return false;
    } else {
        if (program.empty()) return false;
        STARTUPINFOA startup_info{};
        startup_info.cb = sizeof startup_info;
        startup_info.dwFlags = STARTF_USESHOWWINDOW;
        startup_info.wShowWindow = SW_SHOW;
        std::string path = program_relative(program);
        if (!CreateProcessA(path.c_str(), nullptr, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                            &startup_info, &info))
            return false;
    }
    if (quit_after) seam::quit();
    if (document.empty()) WaitForInputIdle(info.hProcess, INFINITE);
    return true;
}

Value p_launch_application(Value program, Value document, Value quit_flag) {
    std::string program_path_text = pathname_to_os_path(program);
    std::string document_path = pathname_to_os_path(document);
    PROCESS_INFORMATION info;
    if (!launch_process(program_path_text, document_path, is_true_value(quit_flag), info)) return nil;
    return list_from_args(ulong_to_value(reinterpret_cast<uint32_t>(info.hProcess)),
                          ulong_to_value(reinterpret_cast<uint32_t>(info.hThread)), ulong_to_value(info.dwProcessId),
                          ulong_to_value(info.dwThreadId));
}

// nil also when the exit code cannot be read (the all-zero list of an
// opened document, a closed handle).
Value p_application_running(Value processes) {
    if (processes == nil) return nil;
    HANDLE process = reinterpret_cast<HANDLE>(value_to_ulong(car_safe(processes)));
    DWORD code = 0;
    if (!process || !GetExitCodeProcess(process, &code)) return nil;
    return truth(code == STILL_ACTIVE);
}

Value p_show_application(Value) { return no_value; }

Value p_find_application_pathname(Value creator) {
    if (is_string(creator)) value_to_ostype(creator);
    return nil;
}

Value p_resolve_alias(Value) { return nil; }

}  // namespace

void register_launch_primitives() {
    register_subr3("launch-application", p_launch_application);
    register_subr1("application-running?", p_application_running);
    register_subr1("show-application", p_show_application);
    register_subr1("find-application-pathname", p_find_application_pathname);
    register_subr1("resolve-alias", p_resolve_alias);
}

}  // namespace tolvar
