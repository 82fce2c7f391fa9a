/*
 * Gives each replaceable pointer its starting target: thin wrappers over the Windows dialogs, the
 * winmm call table, or stand-alone functions that do nothing, answer false or raise an error.
 */
#include "system/seams.h"

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include "core/errors.h"
#include "system/com_scope.h"
#include "system/wave_out.h"

namespace tolvar::seam {

static bool platform_open_file_dialog(void* ofn) { return GetOpenFileNameA(static_cast<OPENFILENAMEA*>(ofn)); }
static bool platform_save_file_dialog(void* ofn) { return GetSaveFileNameA(static_cast<OPENFILENAMEA*>(ofn)); }
static bool platform_folder_dialog(void* browse_info, char* path) {
    // Keeps COM in use for both the dialog and the path lookup.
    ComScope com;
    LPITEMIDLIST item = SHBrowseForFolderA(static_cast<BROWSEINFOA*>(browse_info));
    if (!item) return false;
    bool found = SHGetPathFromIDListA(item, path);
    // The shell allocates the item list and the caller must free it. This happens whether or not a
    // path was found, as an item that is no file system folder has none.
    CoTaskMemFree(item);
    return found;
}

[[noreturn]] static void* no_window(Value object) { raise_error(ERR_TYPE, object); }
static bool no_dib(const uint8_t*, uint32_t) { return false; }
static void nothing_on_temp_file(const char*) {}

const WaveOutCalls* wave_out = &winmm_wave_out;
bool (*open_file_dialog)(void*) = platform_open_file_dialog;
bool (*save_file_dialog)(void*) = platform_save_file_dialog;
bool (*folder_dialog)(void*, char*) = platform_folder_dialog;
void (*temp_file_made)(const char*) = nothing_on_temp_file;
void* (*native_window_of)(Value) = no_window;
bool (*is_dib_picture)(const uint8_t*, uint32_t) = no_dib;

}  // namespace tolvar::seam
