// open-url through the shell of the test prefix: a document whose type the
// test associates with a program the tests build, and a scheme no program
// is registered for. Nothing reaches the host.
#include <windows.h>

#include <string>

#include "core/strings.h"
#include "tests/support/library_test.h"
#include "tests/support/scratch_dir.h"

using namespace tolvar;
using namespace tolvar::test;

namespace {

const char* const EXTENSION_KEY = ".tolvaropen";
const char* const CLASS_KEY = "Tolvar.OpenTest";

void set_default(const std::string& key_name, const std::string& value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key_name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// The association of .tolvaropen with the document opener in the
// prefix's classes, while alive.
class DocumentAssociation {
public:
    DocumentAssociation() {
        char program[MAX_PATH];
        GetModuleFileNameA(nullptr, program, MAX_PATH);
        std::string opener = std::string(program, std::string(program).find_last_of('\\')) + "\\document_opener.exe";
        set_default(EXTENSION_KEY, "Tolvar.OpenTest");
        set_default(std::string(CLASS_KEY) + "\\shell\\open\\command", "\"" + opener + "\" \"%1\"");
    }
    ~DocumentAssociation() {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, EXTENSION_KEY);
        RegDeleteTreeA(HKEY_CLASSES_ROOT, CLASS_KEY);
    }
};

// What the opener wrote, once it can be read (a file just moved into place
// under a loaded machine may not open at the first try): empty after 10 s.
Bytes wait_for_file(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            Bytes written = read_whole_file(path);
            if (!written.empty()) return written;
        }
        Sleep(50);
    }
    return {};
}

}  // namespace

class OpenUrl : public LibraryTest {};

TEST_F(OpenUrl, ADocumentOpensWithItsProgram) {
    DocumentAssociation association;
    ScratchDir scratch;
    std::string document = scratch.file("letter.tolvaropen");
    write_whole_file(document, Bytes{'h', 'i'});
    EXPECT_EQ(call("open-url", str(document.c_str()), nil), t_object);
    // The opener renames its file into place once it is written.
    Bytes written = wait_for_file(document + ".opened");
    EXPECT_EQ(std::string(written.begin(), written.end()), document);
}

TEST_F(OpenUrl, NothingRegisteredOrNoString) {
    EXPECT_EQ(call("open-url", str("tolvarnone:nothing"), nil), nil);
    expect_error(ERR_TYPE, num(5), [&] { call("open-url", num(5), nil); });
    expect_error(ERR_TYPE, nil, [&] { call("open-url", nil, nil); });
}
