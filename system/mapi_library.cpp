/*
 * Simple MAPI passes through here in three stages: system_mapi_available asks the system whether
 * it has MAPI, load_system_mapi loads the library and fills the table of entry points, and
 * MapiLibrary owns the result for one use. The class loads and frees through the two seam
 * pointers, so a replacement must be set before an object is constructed. Callers check ready()
 * first, since the entry points are null otherwise, and log on before sending, since logon
 * supplies the session.
 */
#include "system/mapi_library.h"

#include <cstring>

namespace tolvar {

namespace {

// load_system_mapi stores these by index into MapiEntryPoints, so the order must follow its
// fields. The assertion below compares the counts but would not notice two names exchanged.
constexpr const char* ENTRY_NAMES[] = {
    "MAPILogon",     "MAPILogoff",     "MAPISendMail", "MAPISendDocuments", "MAPIFindNext",  "MAPIReadMail",
    "MAPISaveMail",  "MAPIDeleteMail", "MAPIFreeBuffer", "MAPIAddress",     "MAPIDetails",   "MAPIResolveName",
};
static_assert(sizeof ENTRY_NAMES / sizeof *ENTRY_NAMES == sizeof(MapiEntryPoints) / sizeof(void*));

// The system folder, without a final backslash; false when it cannot be had.
bool system_folder(char (&folder)[MAX_PATH]) {
    // When the buffer is too small the call answers the size it needs, hence the upper bound on n.
    UINT n = GetSystemDirectoryA(folder, MAX_PATH);
    return n > 0 && n < MAX_PATH;
}

// The registry's word on MAPI: a string value "1". The value is read into
// 8 bytes and trusted neither for its type nor for a terminator.
bool registry_confirms_mapi() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows Messaging Subsystem", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    char value[8];
    DWORD type = 0, length = sizeof value;
    LONG status = RegQueryValueExA(key, "MAPI", nullptr, &type, reinterpret_cast<BYTE*>(value), &length);
    RegCloseKey(key);
    // Terminators are taken off by count: "1" with its zero arrives as length 2 and shrinks to 1,
    // while "10" keeps two characters and is refused.
    if (status != ERROR_SUCCESS || type != REG_SZ || length > sizeof value) return false;
    while (length > 0 && value[length - 1] == 0) --length;
    return length == 1 && value[0] == '1';
}

void free_system_mapi(HMODULE module) {
    if (module) FreeLibrary(module);
}

}  // namespace

bool system_mapi_available() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&version) || version.dwMajorVersion <= 3) return false;
#pragma GCC diagnostic pop
    char folder[MAX_PATH], found[MAX_PATH];
    if (GetProfileIntA("MAIL", "MAPI", 0) != 0 && system_folder(folder) &&
        SearchPathA(folder, "MAPI32.dll", nullptr, MAX_PATH, found, nullptr) != 0) {
        return true;
    }
    return registry_confirms_mapi();
}

HMODULE load_system_mapi(MapiEntryPoints& entries) {
    entries = {};
    if (!system_mapi_available()) return nullptr;
    char path[MAX_PATH];
    // The sizeof counts the terminator, 12 bytes in all, so a folder of up to 248 characters fits
    // the 260 of MAX_PATH.
    if (!system_folder(path) || std::strlen(path) + sizeof "\\MAPI32.dll" > sizeof path) return nullptr;
    std::strcat(path, "\\MAPI32.dll");
    UINT mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(path);
    SetErrorMode(mode);
    if (reinterpret_cast<uintptr_t>(module) < 32) return nullptr;
    auto* slots = reinterpret_cast<FARPROC*>(&entries);
    for (size_t i = 0; i < sizeof ENTRY_NAMES / sizeof *ENTRY_NAMES; ++i) {
        slots[i] = GetProcAddress(module, ENTRY_NAMES[i]);
        // One missing name gives up the whole library; the table is cleared so that no pointer
        // into the unloaded module remains.
        if (!slots[i]) {
            FreeLibrary(module);
            entries = {};
            return nullptr;
        }
    }
    return module;
}

namespace seam {

HMODULE (*load_mapi)(MapiEntryPoints&) = load_system_mapi;
void (*free_mapi)(HMODULE) = free_system_mapi;

}  // namespace seam

MapiLibrary::MapiLibrary() {
    module_ = seam::load_mapi(entries_);
    ready_ = module_ != nullptr;
}

MapiLibrary::~MapiLibrary() {
    // Logoff runs code of the module, so it has to come before the module is freed.
    if (in_session_) logoff(0);
    if (module_) seam::free_mapi(module_);
    module_ = nullptr;
}

bool MapiLibrary::logon(ULONG_PTR ui_param, LPSTR profile, LPSTR password, FLAGS flags) {
    result_ = entries_.logon(ui_param, profile, password, flags, 0, &session_);
    in_session_ = result_ == SUCCESS_SUCCESS;
    return in_session_;
}

bool MapiLibrary::logoff(ULONG_PTR ui_param) {
    result_ = entries_.logoff(session_, ui_param, 0, 0);
    // Cleared even when the logoff fails, so the destructor does not log off a second time.
    in_session_ = false;
    return result_ == SUCCESS_SUCCESS;
}

bool MapiLibrary::send_mail(ULONG_PTR ui_param, lpMapiMessage message, FLAGS flags) {
    result_ = entries_.send_mail(session_, ui_param, message, flags, 0);
    return result_ == SUCCESS_SUCCESS;
}

}  // namespace tolvar
