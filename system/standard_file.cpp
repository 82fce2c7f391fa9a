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
    if (GetPrivateProfileStringA("KQ", "LastDir", "", last, sizeof last, "TOLVAR.INI") > 0) {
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

}  // namespace tolvar
