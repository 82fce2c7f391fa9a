// The pathname primitives and the directory globals; the module also
// registers the file dialogs, shortcuts and launching.
#include <string>

#include "core/errors.h"
#include "core/registration.h"
#include "core/strings.h"
#include "system/file_dialogs.h"
#include "system/modules.h"
#include "system/pathnames.h"
#include "system/shell_links.h"

namespace tolvar {

// Serves both parse-pathname and tolvar->os: the list ("C:" "Docs" "a.txt") becomes the string
// "C:\Docs\a.txt".
static Value p_parse_pathname(Value pathname) { return make_string_from_c(pathname_to_os_path(pathname)); }

static Value p_os_to_tolvar(Value path) {
    if (!is_string(path)) raise_error(ERR_TYPE, path);
    std::string copy(string_chars(path));  // making the components moves heap bodies
    return os_path_to_pathname(copy.c_str());
}

static Value p_pathname_equal(Value a, Value b) { return truth(pathname_equal(a, b)); }
static Value p_pathname_inclusion(Value directory, Value pathname) {
    return truth(pathname_inclusion(directory, pathname));
}

// Judges by the type tag alone: a number or a string answers t, anything else nil, including lists
// and symbols that pathname_to_os_path could convert. No file is looked up.
static Value p_resource_pathname(Value v) {
    switch (tag_of(v)) {
    case T_INTEGER:
    case T_REAL:
    case T_STRING:
    case T_LONG: return t_object;
    default: return nil;
    }
}

// Takes no argument and does not return: every call ends in the not-available error.
static Value p_online() { raise_error(ERR_NOT_AVAILABLE, nil); }

// Functions that already take and return Values are registered directly; the p_ wrappers exist
// where a C++ bool or native text has to be converted. The number in each register_subr name must
// match the function's parameter count.
void pathname_module_init() {
    define_directory_globals();
    register_subr1("parse-pathname", p_parse_pathname);
    register_subr1("tolvar->os", p_parse_pathname);
    register_subr1("os->tolvar", p_os_to_tolvar);
    register_subr1("make-pathname", make_pathname);
    register_subr2("pathname=?", p_pathname_equal);
    register_subr1("pathname-name", pathname_name);
    register_subr1("pathname-directory", pathname_directory);
    register_subr1("pathname-volume", pathname_volume);
    register_subr2("pathname-inclusion", p_pathname_inclusion);
    register_subr2("dir-files", dir_files);
    register_subr1("dir-subdirs", dir_subdirs);
    register_subr0("find-preference-folder", find_preference_folder);
    register_subr1("resource-pathname?", p_resource_pathname);
    register_subr0("online", p_online);
    register_file_dialog_primitives();
    register_shell_link_primitives();
    register_launch_primitives();
}

}  // namespace tolvar
