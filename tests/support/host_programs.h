// Programs of the host (the Linux machine Wine runs on) for the tests that
// compare with other software: a folder both sides name, and a command
// line of the host run through Wine's launching of host programs.
#pragma once

#include <initializer_list>
#include <string>

namespace tolvar::test {

// A fresh folder under the host's /tmp, removed with everything in it
// afterwards: Z:\tmp\... for Windows, /tmp/... for the host.
class SharedFolder {
public:
    explicit SharedFolder(const std::string& prefix = "tolvar");
    ~SharedFolder();
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    std::string host(const std::string& file) const { return name_ + "/" + file; }
    std::string windows_path(const std::string& file) const { return windows(host(file)); }
    // The Windows path of a host path.
    static std::string windows(std::string host_path);

private:
    std::string name_;
};

// Runs a shell command line of the host and waits for it (at most two
// minutes). Wine does not wait for a host process, so the command leaves
// a mark when done.
void run_host(const std::string& command);

// The first of the host programs that exists, or "".
std::string host_program(std::initializer_list<const char*> candidates);

}  // namespace tolvar::test
