#include "system/temp_files.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <io.h>
#include <string>

#include "system/directory_search.h"
#include "system/file_errors.h"
#include "system/file_journal.h"
#include "system/file_layer.h"
#include "system/mac_errors.h"
#include "system/pathnames.h"
#include "system/resource_manager.h"
#include "system/seams.h"

namespace tolvar {

namespace {

// The temporary directory with its final backslash, or "" when the platform
// gives none shorter than 200 characters.
std::string temp_directory() {
    char dir[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof dir, dir);
    if (n == 0 || n >= 200) return "";
    return dir;
}

void hide(const char* path) {
    DWORD a = GetFileAttributesA(path);
    if (a != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(path, a | FILE_ATTRIBUTE_HIDDEN);
}

// Makes a temporary file under the first number free. A number is taken by
// creating its file, never by testing first, so that two programs cannot
// both take one and the second empty the first's file. With hold, a
// resource file is answered still open there.
std::string create_temp_file(ResType creator, ResType type, bool resource_file, OsFile** hold = nullptr) {
    std::string dir = temp_directory();
    if (dir.empty()) return "";
    // A name refused access is being deleted by another program (or held
    // by it): the next one is tried, a few times over.
    int refused = 0;
    for (int n = 1; n < 100000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "tolvar%d.tmp", n);
        std::string path = dir + name;
        bool denied;
        if (resource_file) {
            OsFile* file = create_res_file_held(path.c_str(), creator, type);
            if (file) {
                if (hold) *hold = file;
                else os_file_close(file);
                seam::temp_file_made(path.c_str());
                return path;
            }
            if (ResError() == dupFNErr) continue;
            denied = ResError() == wPrErr;
        } else {
            OsFile* file = os_file_create_new(path.c_str());
            if (file) {
                os_file_close(file);
                seam::temp_file_made(path.c_str());
                return path;
            }
            if (errno == EEXIST) continue;
            denied = errno == EACCES;
        }
        if (!denied || ++refused > 16) return "";
    }
    return "";
}

}  // namespace

Value create_file_or_temp(Value pathname, ResType creator, ResType type, bool resource_file, bool visible,
                          bool quiet) {
    std::string path;
    if (pathname == nil) {
        path = create_temp_file(creator, type, resource_file);
        if (path.empty()) return nil;
        if (!visible) hide(path.c_str());
        return os_path_to_pathname(path.c_str());
    }
    path = pathname_to_os_path(pathname);
    if (resource_file) {
        CreateResFile(path.c_str(), creator, type);
        if (ResError() != noErr) {
            if (!quiet) raise_mac_file_error(pathname, ResError());
            return nil;
        }
    } else {
        errno = 0;
        OsFile* file = os_file_open(path.c_str(), true, true);
        if (!file) {
            if (!quiet) raise_os_file_error(pathname, errno);
            return nil;
        }
        os_file_close(file);
    }
    if (!visible) hide(path.c_str());
    return pathname;
}

std::string create_held_temp_res_file(ResType creator, ResType type, OsFile*& hold) {
    hold = nullptr;
    std::string path = create_temp_file(creator, type, true, &hold);
    if (!path.empty()) hide(path.c_str());
    return path;
}

void delete_stale_temp_files() {
    std::string dir = temp_directory();
    if (dir.empty()) return;
    DirectorySearch find((dir + "tolvar*.tmp").c_str());
    while (const _finddata_t* entry = find.next()) {
        if (entry->attrib & _A_SUBDIR) continue;
        std::string path = dir + entry->name;
        if (file_opens_exclusively(path.c_str())) DeleteFileA(path.c_str());
    }
    // A journal whose file is gone would be put back into the next file
    // made under that number: it goes too.
    DirectorySearch journals((dir + "tolvar*.tmp-journal").c_str());
    while (const _finddata_t* entry = journals.next()) {
        if (entry->attrib & _A_SUBDIR) continue;
        std::string path = dir + entry->name;
        std::string file = path.substr(0, path.size() - file_journal_path("").size());
        if (!os_file_exists(file.c_str()) && file_opens_exclusively(path.c_str())) DeleteFileA(path.c_str());
    }
}

}  // namespace tolvar
