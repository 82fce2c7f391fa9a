#include "ui/movie/quicktime.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/host.h"
#include "core/seams.h"
#include "core/value.h"
#include "ui/events/event_pump.h"
#include "ui/events/modal_dialog.h"
#include "ui/movie/engine/movie_engine.h"
#include "ui/movie/movie_references.h"
#include "ui/movie/quicktime_library.h"

namespace tolvar {

qt::Calls quicktime{};
bool quicktime_present = false;
bool movie_engine_allowed = true;

constexpr int ALERT_QUICKTIME = 5900;

static HMODULE quicktime_library = nullptr;

void read_movie_settings_from_environment() {
    const char* setting = std::getenv("TOLVAR_MOVIE_ENGINE");
    movie_engine_allowed = !(setting && std::strcmp(setting, "off") == 0);
}

// Whoever fills the table is terminated, then the library released; no
// reference it handed out is live any more.
static void terminate() {
    if (quicktime.terminate) quicktime.terminate();
    forget_all_references();
    quicktime = qt::Calls{};
    if (quicktime_library) FreeLibrary(quicktime_library);
    quicktime_library = nullptr;
}

// Initialises QuickTime for Windows with the options and answers whether
// its version is at least the threshold.
static bool initialise(int32_t options, int32_t threshold) {
    qt::Calls calls{};
    HMODULE module = load_quicktime_library(calls);
    if (!module) return false;
    quicktime = calls;
    quicktime_library = module;
    if (quicktime.initialize(options) != 0) {
        terminate();
        return false;
    }
    int32_t version = 0;
    if (quicktime.gestalt(qt::four_chars("qtim"), &version) != 0 || version < threshold) {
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

void start_movie_engine() {
    terminate();
    install_movie_engine(quicktime);
    quicktime.initialize(0);
    quicktime_present = true;
}

void start_quicktime_if_wanted(uint8_t flags, uint8_t second_flags, const std::string& program_path) {
    quicktime_present = false;
    if (!(flags & PREF_QUICKTIME)) return;
    int32_t options = ((second_flags & 0x04) ? 2 : 0) + ((second_flags & 0x08) ? 4 : 0);
    bool version4 = second_flags & SECOND_QUICKTIME_4;
    quicktime_present = initialise(options, version4 ? 0x04000000 : 0x03020000);
    if (!quicktime_present && run_installer(program_path, version4 ? "QuickTimeInstaller.exe" : "QuickT30.exe")) {
        quicktime_present = initialise(0, 0x03020000);
    }
    if (quicktime_present) return;
    if (movie_engine_allowed) {
        start_movie_engine();
        return;
    }
    set_dialog_params(c_string_to_pascal(version4 ? "4.0" : "3.0.2"), nullptr, nullptr, nullptr);
    modal_dialog(ALERT_QUICKTIME + language, 0);
    seam::quit_now();
}

void shutdown_quicktime() {
    terminate();
    quicktime_present = false;
}

void raise_qt_error(qt::OSErr code) { raise_error(ERR_QUICKTIME, make_fixnum(code)); }

}  // namespace tolvar
