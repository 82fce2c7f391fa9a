// Start-menu program groups and shortcuts, through the shell's link object,
// and reading the target of a shortcut.
#include "system/shell_links.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "core/registration.h"
#include "system/com_scope.h"
#include "system/file_layer.h"
#include "system/pathnames.h"
#include "system/text_arguments.h"

namespace tolvar {

std::string programs_folder() {
    LPITEMIDLIST item = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &item)) || !item) return {};
    char path[MAX_PATH] = "";
    bool found = SHGetPathFromIDListA(item, path);
    // Freed before the result is looked at, so both outcomes release the shell's item list.
    CoTaskMemFree(item);
    return found ? path : "";
}

namespace {

// The shell's link object, asked for IShellLinkA and IPersistFile.
struct ShellLink {
    ComRef<IShellLinkA> link;
    ComRef<IPersistFile> file;

    // Must answer true before link or file is used. Both are interfaces of one object, so what is
    // set through link is what file saves, and what file loads is what link reads.
    bool create() {
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    link.out_void())))
            return false;
        return SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.out_void()));
    }
};

bool to_wide(const std::string& path, WCHAR (&wide)[MAX_PATH]) {
    // The length -1 converts the terminating zero too, so wide ends properly; a path that does not
    // fit in MAX_PATH characters gives 0 and so false.
    return MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) != 0;
}

// Answers no_value on every path, so the caller cannot tell a new group from one that was already
// there or failed.
Value p_add_program_group(Value name) {
    std::string group = text_argument(name);
    std::string folder = programs_folder();
    if (folder.empty()) return no_value;
    std::string path = folder + "\\" + group;
    // The limit leaves room for the terminating zero. Any existing file or folder of that name
    // ends the call with nothing changed.
    if (path.size() >= MAX_PATH || GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return no_value;
    // The shell is told only of a folder really made, so that open views of the Start menu can
    // show it.
    if (CreateDirectoryA(path.c_str(), nullptr)) SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHA, path.c_str(), nullptr);
    return no_value;
}

// The group's folder is not created here, so add-program-group has to come first for a new group.
// Failures before the save answer nil; after that the answer is the result of the save.
Value p_add_program_item(Value target, Value group, Value item) {
    std::string target_path = pathname_to_os_path(target);
    std::string group_name = text_argument(group);
    std::string item_name = text_argument(item);
    std::string folder = programs_folder();
    if (folder.empty()) return nil;
    std::string shortcut = folder + "\\" + group_name + "\\" + item_name + ".LNK";
    WCHAR wide[MAX_PATH];
    if (shortcut.size() >= MAX_PATH || !to_wide(shortcut, wide)) return nil;
    // Declared before shell and so destroyed after it: the link's interfaces must be released
    // while COM is still in use.
    ComScope com;
    if (os_file_exists(shortcut.c_str())) DeleteFileA(shortcut.c_str());
    ShellLink shell;
    if (!shell.create()) return nil;
    shell.link->SetPath(target_path.c_str());
    shell.link->SetDescription("");
    return truth(SUCCEEDED(shell.file->Save(wide, TRUE)));
}

// The pathname names the shortcut without its extension; a directory
// answers itself. The target is read as stored, not searched for.
Value p_resolve_alias_file(Value pathname) {
    std::string path = pathname_to_os_path(pathname);
    if (os_dir_exists(path.c_str())) return pathname;
    WCHAR wide[MAX_PATH];
    // The 4 is for ".lnk": a path of 255 characters becomes 259 and fits with its terminating
    // zero, while 256 is refused.
    if (path.size() + 4 >= MAX_PATH || !to_wide(path + ".lnk", wide)) return nil;
    char target[MAX_PATH] = "";
    {
        // The inner block ends the use of COM before the pathname is built; target is a plain
        // buffer outside it and keeps the result.
        ComScope com;
        ShellLink shell;
        if (!shell.create() || FAILED(shell.file->Load(wide, STGM_READ))) return nil;
        WIN32_FIND_DATAA found;
        // Compared with S_OK because GetPath answers S_FALSE, a success code, when the link holds
        // no path.
        if (shell.link->GetPath(target, MAX_PATH, &found, SLGP_UNCPRIORITY) != S_OK) return nil;
    }
    if (!target[0]) return nil;
    return os_path_to_pathname(target);
}

}  // namespace

void register_shell_link_primitives() {
    register_subr1("add-program-group", p_add_program_group);
    register_subr3("add-program-item", p_add_program_item);
    register_subr1("resolve-alias-file", p_resolve_alias_file);
}

}  // namespace tolvar
