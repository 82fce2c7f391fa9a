#include "ui/events/command_line.h"

#include "core/eval.h"
#include "core/event_poll.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "system/file_layer.h"
#include "system/file_types.h"
#include "system/pathnames.h"

namespace tolvar {

constexpr size_t MAX_WORD = 511;

std::vector<std::string> command_line_words(const char* command_line) {
    std::vector<std::string> words;
    if (!command_line) return words;
    const char* p = command_line;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        std::string word;
        if (*p == '"') {
            ++p;
            while (*p && *p != '"') word += *p++;
            if (*p == '"') ++p;
        } else {
            while (*p && *p != ' ') word += *p++;
        }
        if (word.size() > MAX_WORD) word.resize(MAX_WORD);
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

void open_command_line_documents(const char* command_line) {
    Value appl = define_global("Appl", nil);
    if (symbol_global_value(appl) == nil || symbol_global_value(appl) == no_value) return;
    EventsOff off;
    bool sent = false;
    for (const std::string& word : command_line_words(command_line)) {
        if (os_dir_exists(word.c_str())) {
            send_to_object_protected(appl, define_global("open-folder", no_value), os_path_to_pathname(word.c_str()));
            sent = true;
        } else if (os_file_exists(word.c_str())) {
            char type[5] = {0, 0, 0, 0, 0};
            get_file_type(word.c_str(), type);
            Value pathname = os_path_to_pathname(word.c_str());
            send_to_object_protected(appl, define_global("open-file", no_value), pathname, make_string_from_c(type));
            sent = true;
        }
    }
    if (!sent) send_to_object_protected(appl, define_global("start-appl", no_value));
}

}  // namespace tolvar
