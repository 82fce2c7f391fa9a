// tolvar-send-mail, one mail with up to five attachments through Simple
// MAPI, and open-url, a URL or document opened by the shell.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/host.h"
#include "core/registration.h"
#include "core/strings.h"
#include "system/mapi_library.h"
#include "system/modules.h"
#include "system/pathnames.h"

namespace tolvar {

namespace {

constexpr int MAX_ATTACHMENTS = 5;

// The text of a string argument; nil gives no text when allowed.
std::string text_argument(Value v, bool nil_allowed, bool& given) {
    given = true;
    if (is_string(v)) return string_chars(v);
    if (nil_allowed && v == nil) {
        given = false;
        return {};
    }
    raise_error(ERR_TYPE, v);
}

// The mail in native copies of its texts, so that nothing handed to MAPI
// lies in the heap, and each attachment with a path of its own.
struct OutgoingMail {
    struct Attachment {
        std::string path;
        std::string name;  // the path's last component
    };

    OutgoingMail(Value to_value, Value from_list, Value subject_value, Value text_value, Value attachments) {
        bool given;
        to = text_argument(to_value, false, given);
        // The first element of the list when it is a string (a bare string
        // is taken for itself); else the address is empty.
        Value first = is_pair(from_list) ? car(from_list) : from_list;
        if (is_string(first)) from = string_chars(first);
        subject = text_argument(subject_value, true, has_subject);
        text = text_argument(text_value, true, has_text);
        for (Value rest = attachments; is_pair(rest) && files.size() < MAX_ATTACHMENTS; rest = cdr(rest)) {
            std::string path = pathname_to_os_path(car(rest));
            size_t slash = path.find_last_of('\\');
            files.push_back({path, slash == std::string::npos ? path : path.substr(slash + 1)});
        }
    }

    std::string to, from, subject, text;
    bool has_subject = false, has_text = false;
    std::vector<Attachment> files;
};

Value p_send_mail(Value, Value to, Value from_list, Value subject, Value text, Value attachments, Value) {
    MapiLibrary mapi;
    if (!mapi.ready()) return nil;
    // MAPI may show its logon dialog and opens a session of its own.
    if (!mapi.logon(0, nullptr, nullptr, MAPI_LOGON_UI | MAPI_NEW_SESSION)) return nil;
    OutgoingMail mail(to, from_list, subject, text, attachments);

    char empty[] = "";
    MapiRecipDesc originator{0, MAPI_ORIG, empty, mail.from.data(), 0, nullptr};
    MapiRecipDesc recipient{0, MAPI_TO, empty, mail.to.data(), 0, nullptr};
    std::vector<MapiFileDesc> files;
    for (OutgoingMail::Attachment& a : mail.files) {
        files.push_back({0, 0, static_cast<ULONG>(-1), a.path.data(), a.name.data(), nullptr});
    }
    MapiMessage message{};
    message.lpszSubject = mail.has_subject ? mail.subject.data() : nullptr;
    message.lpszNoteText = mail.has_text ? mail.text.data() : nullptr;
    message.lpOriginator = &originator;
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
    message.nFileCount = static_cast<ULONG>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();

    bool sent = mapi.send_mail(0, &message, 0);
    // The mail is gone whatever the logoff answers: an image that tried
    // again on nil would send it twice.
    mapi.logoff(0);
    return truth(sent);
}

Value p_open_url(Value target, Value) {
    if (!is_string(target)) raise_error(ERR_TYPE, target);
    // The shell may pump messages, and language code run by them may move
    // the string's body.
    std::string text = string_chars(target);
    HINSTANCE result = ShellExecuteA(static_cast<HWND>(frame_window), "open", text.c_str(), nullptr, "C:\\", SW_SHOW);
    return truth(reinterpret_cast<INT_PTR>(result) > 32);
}

}  // namespace

void mail_and_urls_module_init() {
    register_subr7("tolvar-send-mail", p_send_mail);
    register_subr2("open-url", p_open_url);
}

}  // namespace tolvar
