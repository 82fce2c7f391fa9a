#include "system/standard_file.h"

#include <windows.h>
#include <commdlg.h>

#include <cstring>

#include "core/host.h"

namespace tolvar {

struct StandardFileBlock {
    char initial_directory[256];
    char file_name[256];
    char default_extension[4];
    char file_title[256];
    OPENFILENAMEA dialog;
};

StandardFileBlock* standard_file = nullptr;
static HGLOBAL standard_file_memory = nullptr;

constexpr const char* PROFILE_FILE = "TOLVAR.INI";
constexpr const char* PROFILE_SECTION = "KQ";
constexpr const char* PROFILE_KEY = "LastDir";

void init_standard_file_block(void* frame) {
    standard_file_memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(StandardFileBlock));
    if (!standard_file_memory) return;
    standard_file = static_cast<StandardFileBlock*>(GlobalLock(standard_file_memory));
    OPENFILENAMEA& d = standard_file->dialog;
    d.lStructSize = 76;
    d.hwndOwner = static_cast<HWND>(frame);
    d.hInstance = static_cast<HINSTANCE>(app_instance);
    d.nFilterIndex = 1;
    d.lpstrFile = standard_file->file_name;
    d.nMaxFile = 256;
    d.lpstrFileTitle = standard_file->file_title;
    d.nMaxFileTitle = 256;
    d.lpstrInitialDir = standard_file->initial_directory;
    d.lpstrDefExt = standard_file->default_extension;
    GetSystemDirectoryA(standard_file->initial_directory, sizeof standard_file->initial_directory);
    char last[256];
    if (GetPrivateProfileStringA(PROFILE_SECTION, PROFILE_KEY, "", last, sizeof last, PROFILE_FILE) > 0) {
        std::memcpy(standard_file->initial_directory, last, sizeof last);
    }
}

void free_standard_file_block() {
    if (!standard_file_memory) return;
    GlobalUnlock(standard_file_memory);
    GlobalFree(standard_file_memory);
    standard_file_memory = nullptr;
    standard_file = nullptr;
}

bool ensure_standard_file_block() {
    if (!standard_file) init_standard_file_block(frame_window);
    return standard_file != nullptr;
}

const char* standard_file_directory() { return standard_file ? standard_file->initial_directory : ""; }

void set_standard_file_directory(const char* directory) {
    if (!ensure_standard_file_block()) return;
    char* d = standard_file->initial_directory;
    std::strncpy(d, directory, sizeof standard_file->initial_directory - 1);
    d[sizeof standard_file->initial_directory - 1] = 0;
}

void* standard_file_dialog() { return standard_file ? &standard_file->dialog : nullptr; }
char* standard_file_name() { return standard_file ? standard_file->file_name : nullptr; }

void save_last_dir() {
    if (!standard_file) return;
    const char* name = standard_file->file_name;
    const char* last_slash = std::strrchr(name, '\\');
    if (!last_slash) return;
    size_t n = static_cast<size_t>(last_slash - name);
    std::memcpy(standard_file->initial_directory, name, n);
    standard_file->initial_directory[n] = 0;
    WritePrivateProfileStringA(PROFILE_SECTION, PROFILE_KEY, standard_file->initial_directory, PROFILE_FILE);
}

}  // namespace tolvar
