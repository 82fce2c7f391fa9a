// tolvar-send-mail through a stand-in for Simple MAPI that records the
// logon and the whole message and answers chosen result codes; when the
// system says it has MAPI; and that the library loaded is the system
// folder's, not one planted beside the program or in the current folder.
// No test here calls the real MAPI.
#include <windows.h>

#include <string>
#include <vector>

#include "system/mapi_library.h"
#include "tests/support/library_test.h"
#include "tests/support/scratch_dir.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

// Holds copies of the strings, since the message's pointers need be good only during the send
// call. The classes start at 99, which is neither MAPI_ORIG nor MAPI_TO, so a field that was never
// recorded fails its comparison.
struct RecordedMail {
    std::string subject, text, originator, recipient;
    ULONG originator_class = 99, recipient_class = 99, recipients = 0;
    bool has_subject = false, has_text = false;
    struct File {
        std::string path, name;
        ULONG flags;
        ULONG position;
    };
    std::vector<File> files;
};

// What the stand-in answers and what it saw.
struct StandIn {
    bool available = true;
    ULONG logon_result = SUCCESS_SUCCESS, send_result = SUCCESS_SUCCESS, logoff_result = SUCCESS_SUCCESS;
    int loads = 0, frees = 0, logons = 0, sends = 0, logoffs = 0;
    // 99 is not a value the tests expect, so a check for 0 passes only once a send has stored its
    // flags.
    FLAGS logon_flags = 0, send_flags = 99;
    bool logon_profile_null = false;
    RecordedMail mail;
};
// Shared by the entry points below, which are plain functions and have no other way to reach the
// test. Its address also serves as the module handle.
StandIn standin;

// Handed out by the logon and checked by the send and the logoff, which shows that the session is
// carried through all three calls.
constexpr LHANDLE SESSION = 0x5E55;

// A std::string must not be built from a null pointer, so null becomes "(null)". The has_ flags
// tell a missing text from one that really reads that way.
std::string text_of(LPSTR s) { return s ? s : "(null)"; }

// The session is stored whatever result is answered, so after a refused logon the caller has to go
// by the result code, not by the handle.
ULONG WINAPI standin_logon(ULONG_PTR, LPSTR profile, LPSTR password, FLAGS flags, ULONG, LPLHANDLE session) {
    ++standin.logons;
    standin.logon_flags = flags;
    standin.logon_profile_null = !profile && !password;
    *session = SESSION;
    return standin.logon_result;
}

ULONG WINAPI standin_logoff(LHANDLE session, ULONG_PTR, FLAGS, ULONG) {
    EXPECT_EQ(session, SESSION);
    ++standin.logoffs;
    return standin.logoff_result;
}

// The originator and the first recipient are read without a null check, so a message must carry
// both. Files are appended to the record, so a test that sends more than once clears the mail
// between sends.
ULONG WINAPI standin_send_mail(LHANDLE session, ULONG_PTR, lpMapiMessage m, FLAGS flags, ULONG) {
    EXPECT_EQ(session, SESSION);
    ++standin.sends;
    standin.send_flags = flags;
    RecordedMail& r = standin.mail;
    r.has_subject = m->lpszSubject != nullptr;
    r.has_text = m->lpszNoteText != nullptr;
    r.subject = text_of(m->lpszSubject);
    r.text = text_of(m->lpszNoteText);
    r.originator = text_of(m->lpOriginator->lpszAddress);
    r.originator_class = m->lpOriginator->ulRecipClass;
    r.recipients = m->nRecipCount;
    r.recipient = text_of(m->lpRecips[0].lpszAddress);
    r.recipient_class = m->lpRecips[0].ulRecipClass;
    for (ULONG i = 0; i < m->nFileCount; ++i) {
        const MapiFileDesc& f = m->lpFiles[i];
        r.files.push_back({text_of(f.lpszPathName), text_of(f.lpszFileName), f.flFlags, f.nPosition});
    }
    return standin.send_result;
}

// Fills the slots the mail has no need for, so a stray call is reported as a test failure instead
// of jumping through an unset pointer.
ULONG WINAPI unused_entry() {
    ADD_FAILURE() << "an entry point the mail does not use was called";
    return MAPI_E_NOT_SUPPORTED;
}

// When MAPI is unavailable, this returns null and leaves the entries untouched. The load is still
// counted, but no free is expected for it.
HMODULE standin_load(MapiEntryPoints& entries) {
    ++standin.loads;
    if (!standin.available) return nullptr;
    auto* slots = reinterpret_cast<FARPROC*>(&entries);
    for (size_t i = 0; i < sizeof entries / sizeof(FARPROC); ++i) slots[i] = reinterpret_cast<FARPROC>(unused_entry);
    entries.logon = standin_logon;
    entries.logoff = standin_logoff;
    entries.send_mail = standin_send_mail;
    return reinterpret_cast<HMODULE>(&standin);
}

void standin_free(HMODULE module) {
    EXPECT_EQ(module, reinterpret_cast<HMODULE>(&standin));
    ++standin.frees;
}

class Mail : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        standin = StandIn{};
    }
    // The primitive takes a further argument before the recipient and another after the
    // attachments; both are nil in these tests.
    Value send(Value to, Value from, Value subject, Value text, Value files) {
        return call("tolvar-send-mail", nil, to, from, subject, text, files, nil);
    }

private:
    seam::SeamGuard<HMODULE (*)(MapiEntryPoints&)> load_{seam::load_mapi, standin_load};
    seam::SeamGuard<void (*)(HMODULE)> free_{seam::free_mapi, standin_free};
};

}  // namespace

// The attachments cover a full path, a path given as a list of components, a bare name, a file in
// the root and a relative path. In each case the name is what follows the last backslash, and a
// bare name is its own path.
TEST_F(Mail, SixAttachmentsOnlyFiveSentEachWithItsOwnPathAndName) {
    Value files = list(str("C:\\mail\\one.txt"), list(str("C:"), str("dir"), str("two.txt")), str("three"),
                       str("D:\\four"), str("e\\five.doc"), str("C:\\six.txt"));
    EXPECT_EQ(send(str("to@example.org"), list(str("me@example.org"), str("other")), str("Subject"), str("Body"), files),
              t_object);
    EXPECT_EQ(standin.logon_flags, FLAGS(MAPI_LOGON_UI | MAPI_NEW_SESSION));
    EXPECT_TRUE(standin.logon_profile_null);
    EXPECT_EQ(standin.send_flags, FLAGS(0)) << "no dialog";
    const RecordedMail& m = standin.mail;
    EXPECT_EQ(m.subject, "Subject");
    EXPECT_EQ(m.text, "Body");
    EXPECT_EQ(m.originator, "me@example.org");
    EXPECT_EQ(m.originator_class, ULONG(MAPI_ORIG));
    EXPECT_EQ(m.recipients, 1u);
    EXPECT_EQ(m.recipient, "to@example.org");
    EXPECT_EQ(m.recipient_class, ULONG(MAPI_TO));
    // A position of -1 is MAPI's way of saying that the attachment has no particular place in the
    // text.
    const RecordedMail::File expected[] = {
        {"C:\\mail\\one.txt", "one.txt", 0, ULONG(-1)}, {"C:\\dir\\two.txt", "two.txt", 0, ULONG(-1)},
        {"three", "three", 0, ULONG(-1)},               {"D:\\four", "four", 0, ULONG(-1)},
        {"e\\five.doc", "five.doc", 0, ULONG(-1)},
    };
    ASSERT_EQ(m.files.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(m.files[i].path, expected[i].path) << i;
        EXPECT_EQ(m.files[i].name, expected[i].name) << i;
        EXPECT_EQ(m.files[i].flags, 0u) << i;
        EXPECT_EQ(m.files[i].position, ULONG(-1)) << i;
    }
    EXPECT_EQ(standin.logoffs, 1);
    EXPECT_EQ(standin.frees, standin.loads);
}

// The address is a bare string, or the first element of a list if that is a string. Later elements
// are not tried: (nil "x@y") gives an empty address, though its second element would do.
TEST_F(Mail, OriginatorOnlyFromAStringFirstElement) {
    struct Case {
        Value from;
        const char* address;
    };
    const Case cases[] = {{nil, ""}, {list(nil, str("x@y")), ""}, {list(num(5)), ""}, {str("bare@y"), "bare@y"}};
    for (const Case& c : cases) {
        standin.mail = {};
        EXPECT_EQ(send(str("to"), c.from, str("s"), str("t"), nil), t_object);
        EXPECT_EQ(standin.mail.originator, c.address);
        EXPECT_TRUE(standin.mail.files.empty());
    }
    // No subject and no text are left out of the message.
    standin.mail = {};
    EXPECT_EQ(send(str("to"), nil, nil, nil, nil), t_object);
    EXPECT_FALSE(standin.mail.has_subject);
    EXPECT_FALSE(standin.mail.has_text);
}

// Each step runs only if the one before it succeeded: a refused logon means no send and no logoff,
// while a failed send is still followed by the logoff. The answer is true when the send succeeded,
// even if the logoff then fails.
TEST_F(Mail, ResultsOfTheMapiCalls) {
    struct Case {
        bool available;
        ULONG logon, send, logoff;
        Value answer;
        int sends, logoffs;
    };
    const Case cases[] = {
        {false, 0, 0, 0, nil, 0, 0},                                  // no MAPI at all
        {true, MAPI_E_LOGIN_FAILURE, 0, 0, nil, 0, 0},                // the logon refused
        {true, MAPI_E_USER_ABORT, 0, 0, nil, 0, 0},                   // or cancelled
        {true, 0, MAPI_E_FAILURE, 0, nil, 1, 1},                      // the send failed
        {true, 0, 0, MAPI_E_FAILURE, t_object, 1, 1},                 // sent, whatever the logoff says
    };
    for (const Case& c : cases) {
        standin = StandIn{};
        standin.available = c.available;
        standin.logon_result = c.logon;
        standin.send_result = c.send;
        standin.logoff_result = c.logoff;
        EXPECT_EQ(send(str("to"), nil, str("s"), str("t"), nil), c.answer);
        EXPECT_EQ(standin.loads, 1);
        EXPECT_EQ(standin.logons, c.available ? 1 : 0);
        EXPECT_EQ(standin.sends, c.sends);
        EXPECT_EQ(standin.logoffs, c.logoffs);
        EXPECT_EQ(standin.frees, c.available ? 1 : 0) << "the library is freed on every path";
    }
}

// Both errors come up after the logon, as the single logoff shows, so the error path has to close
// the session and free the library before the error leaves the primitive.
TEST_F(Mail, ABadArgumentEndsTheSessionAndFreesTheLibrary) {
    // At 300 characters the path is longer than MAX_PATH.
    std::string long_path(300, 'a');
    Value bad_attachment = str(long_path.c_str());
    expect_error(ERR_TYPE, [&] { send(str("to"), nil, str("s"), str("t"), list(bad_attachment)); });
    EXPECT_EQ(standin.sends, 0);
    EXPECT_EQ(standin.logoffs, 1);
    EXPECT_EQ(standin.frees, 1);
    standin = StandIn{};
    expect_error(ERR_TYPE, num(3), [&] { send(num(3), nil, str("s"), str("t"), nil); });
    EXPECT_EQ(standin.logoffs, 1);
    EXPECT_EQ(standin.frees, 1);
}

// The system's own word on MAPI, in the test prefix: win.ini's MAIL entry
// and the registry's value, each set for the case and put back after.
namespace {

const char* const MESSAGING_KEY = "SOFTWARE\\Microsoft\\Windows Messaging Subsystem";

// An absent value is a state of its own: writing it back deletes whatever the registry holds.
struct RegistryValue {
    bool present;
    DWORD type;
    std::vector<BYTE> data;
};

// Asks for the length first and then for the data, since the size is not known beforehand. A
// missing key or value comes back as not present.
RegistryValue read_messaging_value() {
    RegistryValue v{false, 0, {}};
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, MESSAGING_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return v;
    DWORD length = 0;
    if (RegQueryValueExA(key, "MAPI", nullptr, &v.type, nullptr, &length) == ERROR_SUCCESS) {
        v.data.resize(length);
        v.present = RegQueryValueExA(key, "MAPI", nullptr, &v.type, v.data.data(), &length) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return v;
}

// The key is created if it is missing, so a case can be set up in a prefix that never had it.
// Deleting the value leaves the key in place.
void write_messaging_value(const RegistryValue& v) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, MESSAGING_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (v.present) {
        EXPECT_EQ(RegSetValueExA(key, "MAPI", 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size())), ERROR_SUCCESS);
    } else {
        RegDeleteValueA(key, "MAPI");
    }
    RegCloseKey(key);
}

// Stores exactly the bytes given and adds no terminator. A case that wants one passes a length
// that includes it: std::string("1", 2) is '1' and a zero byte.
RegistryValue text_value(DWORD type, const std::string& bytes) {
    return {true, type, std::vector<BYTE>(bytes.begin(), bytes.end())};
}

// A missing entry and an empty one both read as an empty string.
std::string mail_entry() {
    char value[16];
    GetProfileStringA("MAIL", "MAPI", "", value, sizeof value);
    return value;
}

// Puts back win.ini's MAIL entry and the registry value as they were.
class SystemMapiSettings {
public:
    // Both settings are read at construction, so the object has to be declared before the test
    // writes either of them.
    SystemMapiSettings() : mail_(mail_entry()), registry_(read_messaging_value()) {}
    ~SystemMapiSettings() {
        // A null string deletes the entry, so one that was missing at the start is missing again.
        WriteProfileStringA("MAIL", "MAPI", mail_.empty() ? nullptr : mail_.c_str());
        write_messaging_value(registry_);
    }

private:
    std::string mail_;
    RegistryValue registry_;
};

}  // namespace

// Either source is enough by itself. The registry value counts only as a REG_SZ whose text is
// exactly 1, with or without a terminator; "11" and the number 1 stored as a DWORD do not.
TEST(SystemMapi, AvailableAsWinIniOrTheRegistrySay) {
    SystemMapiSettings saved;
    struct Case {
        const char* mail;  // win.ini's MAIL MAPI entry, null for none
        RegistryValue registry;
        bool available;
    };
    const RegistryValue none{false, 0, {}};
    const Case cases[] = {
        {"1", none, true},
        {nullptr, none, false},
        {"0", none, false},
        {nullptr, text_value(REG_SZ, std::string("1", 2)), true},
        {nullptr, text_value(REG_SZ, "1"), true},  // with no terminator
        {nullptr, text_value(REG_SZ, std::string("0", 2)), false},
        {nullptr, text_value(REG_SZ, std::string("11", 3)), false},
        {nullptr, text_value(REG_SZ, std::string("1111111111", 11)), false},  // longer than its 8 bytes
        {nullptr, text_value(REG_BINARY, "1"), false},
        {nullptr, text_value(REG_EXPAND_SZ, std::string("1", 2)), false},
        {nullptr, {true, REG_DWORD, {1, 0, 0, 0}}, false},
    };
    for (const Case& c : cases) {
        WriteProfileStringA("MAIL", "MAPI", c.mail);
        write_messaging_value(c.registry);
        EXPECT_EQ(system_mapi_available(), c.available) << (c.mail ? c.mail : "no entry") << " " << c.registry.type;
    }
}

TEST(SystemMapi, PlantedLibrariesAreNotLoaded) {
    SystemMapiSettings saved;
    WriteProfileStringA("MAIL", "MAPI", "1");
    // A library named MAPI32.dll beside the program and in the current
    // folder, which would mark the process if it ran. (Wine answers a load
    // by bare name with its own MAPI under the planted file's path, so the
    // path is what shows where the load looked.)
    char program[MAX_PATH], loaded[MAX_PATH];
    // The folder is the program's path up to, but not including, its last backslash.
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string folder(program, std::string(program).find_last_of('\\'));
    std::string library = folder + "\\planted_library.dll";
    ScratchDir scratch;
    std::string beside = folder + "\\MAPI32.dll", current = scratch.path() + "\\MAPI32.dll";
    ASSERT_TRUE(CopyFileA(library.c_str(), beside.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(library.c_str(), current.c_str(), FALSE));
    char saved_folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, saved_folder);
    SetCurrentDirectoryA(scratch.path().c_str());

    MapiEntryPoints entries;
    HMODULE module = load_system_mapi(entries);
    // Put back before the first assertion on the module, so a failed load does not leave later
    // tests running in the scratch folder.
    SetCurrentDirectoryA(saved_folder);
    ASSERT_NE(module, nullptr) << "the prefix's own MAPI32.dll";
    GetModuleFileNameA(module, loaded, MAX_PATH);
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    // Windows paths ignore case, so the comparison does too.
    EXPECT_EQ(lstrcmpiA(loaded, (std::string(system) + "\\MAPI32.dll").c_str()), 0) << loaded;
    // The call returns 0 when the variable does not exist, that is, when no planted copy has set
    // it.
    EXPECT_EQ(GetEnvironmentVariableA("TOLVAR_PLANTED_LIBRARY_RAN", nullptr, 0), 0u);
    EXPECT_NE(entries.logon, nullptr);
    // The mail does not use this entry; checking it shows that the load fills more than the three
    // slots the send needs.
    EXPECT_NE(entries.resolve_name, nullptr);
    FreeLibrary(module);
    DeleteFileA(beside.c_str());
    DeleteFileA(current.c_str());
}
