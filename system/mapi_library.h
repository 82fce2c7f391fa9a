// Simple MAPI, loaded only for the length of one mail. Nothing of it is
// linked to the program: the library of the system folder is loaded when
// the system says it has MAPI, and its twelve entry points resolved by name.
#pragma once

#include <windows.h>

#include <mapi.h>

namespace tolvar {

// The entry points, in the order they are resolved; only the first three
// are called.
struct MapiEntryPoints {
    LPMAPILOGON logon;
    LPMAPILOGOFF logoff;
    LPMAPISENDMAIL send_mail;
    LPMAPISENDDOCUMENTS send_documents;
    LPMAPIFINDNEXT find_next;
    LPMAPIREADMAIL read_mail;
    LPMAPISAVEMAIL save_mail;
    LPMAPIDELETEMAIL delete_mail;
    LPMAPIFREEBUFFER free_buffer;
    LPMAPIADDRESS address;
    LPMAPIDETAILS details;
    LPMAPIRESOLVENAME resolve_name;
};

namespace seam {

// Loading MAPI: the module with every entry point filled in, or null when
// MAPI is not to be had. The default is load_system_mapi; a test puts a
// stand-in here. free_mapi gives back what load_mapi answered.
extern HMODULE (*load_mapi)(MapiEntryPoints& entries);
extern void (*free_mapi)(HMODULE module);

}  // namespace seam

// Whether the system says it has MAPI: Windows past version 3, and either
// the MAPI entry of win.ini's MAIL section with MAPI32.dll in the system
// folder, or the registry's "Windows Messaging Subsystem" MAPI value "1".
bool system_mapi_available();
// MAPI32.dll of the system folder, by its full path (never by bare name,
// which would also find a library beside the program or in the current
// folder), when system_mapi_available; null when it is not, cannot be
// loaded or lacks an entry point.
HMODULE load_system_mapi(MapiEntryPoints& entries);

// One use of MAPI: loads it on construction, frees it on destruction, and
// keeps the session and the result of the last call.
class MapiLibrary {
public:
    MapiLibrary();
    ~MapiLibrary();
    MapiLibrary(const MapiLibrary&) = delete;
    MapiLibrary& operator=(const MapiLibrary&) = delete;

    bool ready() const { return ready_; }
    bool logon(ULONG_PTR ui_param, LPSTR profile, LPSTR password, FLAGS flags);
    bool logoff(ULONG_PTR ui_param);
    bool send_mail(ULONG_PTR ui_param, lpMapiMessage message, FLAGS flags);
    bool in_session() const { return in_session_; }

private:
    HMODULE module_ = nullptr;
    MapiEntryPoints entries_{};
    ULONG result_ = 0;
    LHANDLE session_ = 0;
    bool ready_ = false;
    bool in_session_ = false;
};

}  // namespace tolvar
