#include "ui/movie/quicktime.h"

#include <windows.h>

#include "core/host.h"
#include "core/seams.h"
#include "core/value.h"
#include "ui/events/event_pump.h"
#include "ui/events/modal_dialog.h"

namespace tolvar {

bool quicktime_present = false;

constexpr int ALERT_QUICKTIME = 5900;

static HMODULE quicktime_library = nullptr;

// QuickTime's own entry points, found in its library.
using InitializeQTML = long(__cdecl*)(long options);
using TerminateQTML = void(__cdecl*)();
using Gestalt = short(__cdecl*)(unsigned long selector, long* response);

static void terminate() {
    if (!quicktime_library) return;
    if (auto end = reinterpret_cast<TerminateQTML>(reinterpret_cast<void*>(GetProcAddress(quicktime_library, "TerminateQTML")))) {
        end();
    }
    FreeLibrary(quicktime_library);
    quicktime_library = nullptr;
}

// Initialises QuickTime with the options and answers whether its version
// is at least the threshold.
static bool initialise(long options, long threshold) {
    quicktime_library = LoadLibraryA("QuickTime.qts");
    if (!quicktime_library) return false;
    auto init = reinterpret_cast<InitializeQTML>(reinterpret_cast<void*>(GetProcAddress(quicktime_library, "InitializeQTML")));
    auto gestalt = reinterpret_cast<Gestalt>(reinterpret_cast<void*>(GetProcAddress(quicktime_library, "Gestalt")));
    if (!init || !gestalt || init(options) != 0) {
        terminate();
        return false;
    }
    long version = 0;
    const unsigned long selector = ('q' << 24) | ('t' << 16) | ('i' << 8) | 'm';
    if (gestalt(selector, &version) != 0 || version < threshold) {
        terminate();
        return false;
    }
    return true;
}

// The installer beside the program, by its full path; its end is awaited
// on its process handle while messages are pumped.
static bool run_installer(const std::string& program_path, const char* name) {
    std::string folder = program_path.substr(0, program_path.find_last_of('\\') + 1);
    std::string installer = folder + name;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    std::string command = "\"" + installer + "\"";
    if (!CreateProcessA(installer.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
        return false;
    }
    CloseHandle(pi.hThread);
    while (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        process_events(-1);
    }
    CloseHandle(pi.hProcess);
    return true;
}

void start_quicktime_if_wanted(uint8_t flags, uint8_t second_flags, const std::string& program_path) {
    quicktime_present = false;
    if (!(flags & PREF_QUICKTIME)) return;
    long options = ((second_flags & 0x04) ? 2 : 0) + ((second_flags & 0x08) ? 4 : 0);
    bool version4 = second_flags & SECOND_QUICKTIME_4;
    quicktime_present = initialise(options, version4 ? 0x04000000 : 0x03020000);
    if (!quicktime_present && run_installer(program_path, version4 ? "QuickTimeInstaller.exe" : "QuickT30.exe")) {
        quicktime_present = initialise(0, 0x03020000);
    }
    if (quicktime_present) return;
    set_dialog_params(c_string_to_pascal(version4 ? "4.0" : "3.0.2"), nullptr, nullptr, nullptr);
    modal_dialog(ALERT_QUICKTIME + language, 0);
    seam::quit_now();
}

void shutdown_quicktime() {
    terminate();
    quicktime_present = false;
}

}  // namespace tolvar
