#include "ui/movie/quicktime_library.h"

#include <cstring>

namespace tolvar {

namespace {

constexpr const char* LIBRARY_NAME = "QuickTime.qts";
constexpr const char* INSTALLATION_KEY = "SOFTWARE\\Apple Computer, Inc.\\QuickTime";

// An absolute path: a drive letter, a colon and a backslash.
bool is_absolute(const char* path) {
    char c = path[0];
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':' && path[2] == '\\';
}

HMODULE load_from(const char* folder) {
    char path[MAX_PATH];
    if (!quicktime_library_path(folder, path)) return nullptr;
    UINT mode = SetErrorMode(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
    HMODULE module = LoadLibraryA(path);
    SetErrorMode(mode);
    return reinterpret_cast<uintptr_t>(module) < 32 ? nullptr : module;
}

// The port's bottleneck record is a field of QuickDraw's colour port,
// which QuickTime for Windows lays out as the Macintosh does (2-byte
// alignment): at byte 104. A library that does not export the accessors
// has its ports read and written there.
constexpr size_t GRAF_PROCS_OFFSET = 104;

qt::CQDProcs** graf_procs_field(qt::CGrafPtr port) {
    return reinterpret_cast<qt::CQDProcs**>(reinterpret_cast<char*>(port) + GRAF_PROCS_OFFSET);
}

qt::CQDProcs* __cdecl port_graf_procs(qt::CGrafPtr port) { return port ? *graf_procs_field(port) : nullptr; }

void __cdecl set_port_graf_procs(qt::CGrafPtr port, qt::CQDProcs* procs) {
    if (port) *graf_procs_field(port) = procs;
}

// Every entry from the library, or false with the table untouched.
bool resolve_entries(HMODULE module, qt::Calls& calls) {
    qt::Calls resolved{};
#define QUICKTIME_CALL(entry, number, exported, result, parameters)                                         \
    resolved.entry = reinterpret_cast<decltype(resolved.entry)>(reinterpret_cast<void*>(                   \
        GetProcAddress(module, #exported)));
#include "ui/movie/quicktime_calls.def"
#undef QUICKTIME_CALL
    if (!resolved.get_port_graf_procs) resolved.get_port_graf_procs = port_graf_procs;
    if (!resolved.set_port_graf_procs) resolved.set_port_graf_procs = set_port_graf_procs;
    bool complete = true;
#define QUICKTIME_CALL(entry, number, exported, result, parameters) complete = complete && resolved.entry;
#include "ui/movie/quicktime_calls.def"
#undef QUICKTIME_CALL
    if (complete) calls = resolved;
    return complete;
}

}  // namespace

bool quicktime_library_path(const char* folder, char (&path)[MAX_PATH]) {
    size_t n = std::strlen(folder);
    bool slash = n > 0 && folder[n - 1] == '\\';
    if (n + (slash ? 0 : 1) + std::strlen(LIBRARY_NAME) + 1 > MAX_PATH) return false;
    std::memcpy(path, folder, n);
    if (!slash) path[n++] = '\\';
    std::strcpy(path + n, LIBRARY_NAME);
    return true;
}

bool recorded_quicktime_folder(char (&folder)[MAX_PATH]) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, INSTALLATION_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, length = sizeof folder - 1;
    LONG status = RegQueryValueExA(key, "QTSysDir", nullptr, &type, reinterpret_cast<BYTE*>(folder), &length);
    RegCloseKey(key);
    // Trusted neither for its type nor for its terminator.
    if (status != ERROR_SUCCESS || type != REG_SZ || length >= sizeof folder) return false;
    folder[length] = 0;
    return is_absolute(folder);
}

HMODULE load_quicktime_library(qt::Calls& calls) {
    char folder[MAX_PATH];
    HMODULE module = nullptr;
    UINT n = GetSystemDirectoryA(folder, MAX_PATH);
    if (n > 0 && n < MAX_PATH) module = load_from(folder);
    if (!module && recorded_quicktime_folder(folder)) module = load_from(folder);
    if (!module) return nullptr;
    if (!resolve_entries(module, calls)) {
        FreeLibrary(module);
        return nullptr;
    }
    return module;
}

}  // namespace tolvar
