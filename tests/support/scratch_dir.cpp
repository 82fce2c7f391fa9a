#include "tests/support/scratch_dir.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace tolvar::test {

static void remove_tree(const std::string& dir) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = dir + "\\" + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) remove_tree(path);
            else DeleteFileA(path.c_str());
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(dir.c_str());
}

ScratchDir::ScratchDir() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    static unsigned serial = 0;
    for (;;) {
        char name[64];
        std::snprintf(name, sizeof name, "tolvar-test-%lu-%u", GetCurrentProcessId(), ++serial);
        path_ = std::string(temp) + name;
        if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    }
}

ScratchDir::~ScratchDir() { remove_tree(path_); }

Bytes read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_whole_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The Windows path of a host file, when it exists.
static std::string existing_host_file(const std::string& host_path) {
    std::string path = "Z:" + host_path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES ? path : "";
}

std::string shared_test_file(const std::string& relative) {
#ifdef TOLVAR_TESTDATA_DIR
    return existing_host_file(std::string(TOLVAR_TESTDATA_DIR) + "/" + relative);
#else
    (void)relative;
    return "";
#endif
}

std::string test_movie_file(const std::string& name) {
#ifdef TOLVAR_TEST_MOVIES_DIR
    return existing_host_file(std::string(TOLVAR_TEST_MOVIES_DIR) + "/" + name);
#else
    (void)name;
    return "";
#endif
}

}  // namespace tolvar::test
