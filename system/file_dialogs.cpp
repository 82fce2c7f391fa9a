// The file dialogs. Each is modal: Windows runs its own message loop while
// it is open, and the image's function is applied to the chosen pathname
// only after it has closed. A cancel throws nil to cancel.
#include "system/file_dialogs.h"

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/eval.h"
#include "core/registration.h"
#include "core/host.h"
#include "core/seams.h"
#include "core/send.h"
#include "core/strings.h"
#include "system/file_types.h"
#include "system/pathnames.h"
#include "system/seams.h"
#include "system/standard_file.h"
#include "system/text_arguments.h"

namespace tolvar {

namespace {

constexpr size_t MAX_TEXT = 255;

// For each pair of a description D and a pattern P: "D (P)", a zero byte,
// P, a zero byte; one more zero byte ends the filter. The descriptions and
// patterns are two strings or two lists walked together, the descriptions
// deciding how many pairs there are.
std::string build_filter(Value patterns, Value descriptions) {
    std::string filter;
    auto add = [&filter](Value description, Value pattern) {
        std::string p = text_argument(pattern);
        filter += text_argument(description) + " (" + p + ")";
        filter += '\0';
        filter += p;
        filter += '\0';
    };
    if (is_pair(descriptions)) {
        for (; is_pair(descriptions); descriptions = cdr(descriptions)) {
            add(car(descriptions), is_pair(patterns) ? car(patterns) : nil);
            if (is_pair(patterns)) patterns = cdr(patterns);
        }
    } else if (descriptions != nil) {
        add(descriptions, patterns);
    }
    filter += '\0';  // c_str() adds the second zero of an empty filter
    return filter;
}

// The first four characters equal, stopping early at a zero byte.
bool code_matches(Value code, const char* actual) {
    if (!is_string(code)) raise_error(ERR_TYPE, code);
    return std::strncmp(string_chars(code), actual, 4) == 0;
}

bool any_code_matches(Value codes, const char* actual) {
    if (!is_pair(codes)) return code_matches(codes, actual);
    for (; is_pair(codes); codes = cdr(codes)) {
        if (code_matches(car(codes), actual)) return true;
    }
    return false;
}

OPENFILENAMEA& file_dialog_record() {
    if (!ensure_standard_file_block()) raise_error(ERR_MEMORY, nil);
    return *static_cast<OPENFILENAMEA*>(standard_file_dialog());
}

// Runs a file dialog on the shared record with this filter, title and
// flags; answers the chosen path, or throws to cancel.
std::string run_file_dialog(bool (*dialog)(void*), const std::string& filter, const char* title, DWORD flags) {
    OPENFILENAMEA& d = file_dialog_record();
    d.lpstrFilter = filter.c_str();
    d.lpstrTitle = title;
    d.Flags = flags;
    bool chosen = dialog(&d);
    d.lpstrFilter = nullptr;
    d.lpstrTitle = nullptr;
    if (!chosen) throw_cancel();
    return standard_file_name();
}

Value p_choose_file(Value function, Value types, Value creator, Value, Value prompt, Value patterns,
                    Value descriptions, Value) {
    std::string filter = build_filter(patterns, descriptions);
    std::string title = text_argument(prompt, MAX_TEXT);
    file_dialog_record();
    standard_file_name()[0] = 0;
    std::string path = run_file_dialog(seam::open_file_dialog, filter, prompt == nil ? nullptr : title.c_str(),
                                       OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    char code[5];
    bool accepted = true;
    if (types != nil) {
        get_file_type(path.c_str(), code);
        accepted = any_code_matches(types, code);
    }
    if (accepted && creator != nil) {
        get_file_creator(path.c_str(), code);
        accepted = code_matches(creator, code);
    }
    if (!accepted) {
        seam::modal_dialog(ALERT_WRONG_FILE_TYPE + language, 0);
        return no_value;
    }
    save_last_dir();
    apply_value(function, os_path_to_pathname(path.c_str()));
    return no_value;
}

Value p_choose_new_file(Value function, Value prompt, Value default_name, Value patterns, Value descriptions) {
    std::string name = text_argument(default_name, MAX_TEXT);
    char title[MAX_TEXT + 1];
    std::strcpy(title, text_argument(prompt, MAX_TEXT).c_str());
    std::string filter = build_filter(patterns, descriptions);
    file_dialog_record();
    std::strcpy(standard_file_name(), name.c_str());
    std::string path = run_file_dialog(seam::save_file_dialog, filter, title,
                                       OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    save_last_dir();
    apply_value(function, os_path_to_pathname(path.c_str()));
    return no_value;
}

// Opens the folder dialog on the start directory, its argument.
int CALLBACK browse_folder_callback(HWND window, UINT message, LPARAM, LPARAM argument) {
    try {
        if (message == BFFM_INITIALIZED) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, argument);
    } catch (...) {
        defer_current_exception();
    }
    return 0;
}

Value p_choose_directory(Value function, Value start, Value) {
    // The dialog's modal loop may convert other pathnames meanwhile.
    char start_path[MAX_OS_PATH + 1];
    std::strcpy(start_path, pathname_to_os_path(start));
    char display_name[256] = "";
    BROWSEINFOA info{};
    info.hwndOwner = static_cast<HWND>(frame_window);
    info.pszDisplayName = display_name;
    info.lpszTitle = "";
    info.lpfn = browse_folder_callback;
    info.lParam = reinterpret_cast<LPARAM>(start_path);
    char path[MAX_PATH] = "";
    if (!seam::folder_dialog(&info, path)) throw_cancel();
    apply_value(function, os_path_to_pathname(path));
    return no_value;
}

Value p_set_open_directory(Value pathname) {
    set_standard_file_directory(pathname_to_os_path(pathname));
    return no_value;
}

}  // namespace

void register_file_dialog_primitives() {
    register_subr8("tolvar-choose-file", p_choose_file);
    register_subr5("tolvar-choose-new-file", p_choose_new_file);
    register_subr3("tolvar-choose-directory", p_choose_directory);
    register_subr1("set-open-directory", p_set_open_directory);
}

}  // namespace tolvar
